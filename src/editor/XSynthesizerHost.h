#pragma once

#include "interface/params/IModelHost.h"
#include "model/XSynthesizer.h"

// The synthesizer as the toolkit sees it: a model name and a modified mark. The base window owns
// it, so the synthesizer outlives every row that edits it.
class XSynthesizerHost : public IModelHost {
public:
    XSynthesizer Synthesizer;

    QString ModelName() const override;
    void MarkModified() override;
};
