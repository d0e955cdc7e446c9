/*
 * Serves the toolkit from Synthesizer, setting Modified before ModifiedChanged runs.
 */
#include "editor/XSynthesizerHost.h"

QString XSynthesizerHost::ModelName() const {
    return Synthesizer.ModelName;
}

void XSynthesizerHost::MarkModified() {
    Synthesizer.Modified = true;
    Synthesizer.ModifiedChanged();
}
