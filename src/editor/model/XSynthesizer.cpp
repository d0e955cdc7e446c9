#include "editor/model/XSynthesizer.h"

#include "util/ProcessTexts.h"

#include <QCoreApplication>
#include <QDir>

XSynthesizer::XSynthesizer() {
    ModelName = QStringLiteral("Corvanel");
    ProgramDirectory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!ProgramDirectory.endsWith(QDir::separator()))
        ProgramDirectory += QDir::separator();
    SysExDelay = 100;
    Multi = std::make_unique<XMulti>();
    for (int Index = 0; Index < PatchCount; ++Index) {
        Patches[Index] = XPatch{};
        ResetPatch(Patches[Index], Index);
    }
}

XSynthesizer::~XSynthesizer() = default;

void XSynthesizer::ModifiedChanged() {
    if (OnModifiedChanged)
        OnModifiedChanged();
}
