#pragma once

#include "library/XMemoryState.h"

#include <QAbstractTableModel>

// The synthesizer's twelve memories as the library window lists them: the memory, the library
// patch its sound is (or that it changed on the synthesizer, or was not seen yet), that patch's
// file and slot, and when the memory was last sent or received.
class XMemoriesModel : public QAbstractTableModel {
public:
    enum XColumn { MemoryColumn, SoundColumn, FileColumn, SlotColumn, TimeColumn, ColumnCount };

    explicit XMemoriesModel(QObject* owner = nullptr);

    void SetStates(const XSynthesizerIdentity& synthesizer, const XMemoryStates& states);
    const XSynthesizerIdentity& Synthesizer() const { return Identity; }
    const XMemoryState& State(int memory) const { return States[std::size_t(memory)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    XSynthesizerIdentity Identity;
    XMemoryStates States;
};
