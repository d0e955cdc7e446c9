#pragma once

#include <QString>

// What the toolkit needs of the model its rows edit, whatever that model is: a name to store
// window placement under, and a way to say that the record changed.
class IModelHost {
public:
    virtual ~IModelHost() = default;
    // Empty for a model whose windows store no placement.
    virtual QString ModelName() const = 0;
    // Called by a binder on every change request that modifies: marks the model modified and
    // tells whoever follows that mark.
    virtual void MarkModified() = 0;
};
