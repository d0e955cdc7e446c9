#pragma once

#include "interface/params/IModelHost.h"

// A model that only remembers what the rows told it: whether it was marked, and how often.
class CountingModelHost : public IModelHost {
public:
    QString Name;
    bool Modified = false;
    int Reports = 0;

    QString ModelName() const override { return Name; }
    void MarkModified() override {
        Modified = true;
        ++Reports;
    }
};
