#pragma once
#include "music/song/RynUndoTransact.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRynSegment;

// The undo and redo stacks of one document. An edit opens a transaction, every change
// records the state it overwrites, and closing files the transaction on the undo stack;
// undo and redo replay a transaction while recording its reverse into a new one.
class CRynUndoManager {
public:
    CRynUndoManager();
    virtual ~CRynUndoManager();
    CRynUndoManager(const CRynUndoManager&) = delete;
    CRynUndoManager& operator=(const CRynUndoManager&) = delete;

    bool IsRecording() const { return m_open != nullptr; }
    bool IsUndoing() const { return m_undoing; }
    bool IsRedoing() const { return m_redoing; }
    void BeginTransaction(uint16_t code, uint16_t zoneId, const RynCell& cell, const RynCellRange& range,
                          const std::vector<int32_t>* events);
    void EndTransaction(uint16_t zoneId, const RynCell& cell, const RynCellRange& range,
                        const std::vector<int32_t>* events);

    // Each does nothing while no transaction is open.
    void RecordPartValue(uint16_t partId, int32_t value);
    void RecordMasterValue(int32_t masterId, int32_t value);
    void RecordMetronome(int32_t value);
    void RecordSegment(uint16_t sectionId, uint16_t trackId, int32_t index, const CRynSegment* segment);
    void RecordTrackArray(uint16_t sectionId, uint16_t trackId, const CRynSegmentArray* array);
    void RecordPart(uint16_t partId, const RynPartRecord* record);
    void RecordSongSettings(const CKepSettings* settings);
    void RecordCredits(const CKepSettings* credits);
    void RecordStaffSettings(const CKepSettings* settings);
    // The song's chord type set (chords set) or scale type set.
    void RecordFormulas(bool chords, const CKepSettings* formulas);
    // For the kinds whose copies their own layers make.
    void RecordItem(std::unique_ptr<CRynUndoItem> item);

    const CRynUndoTransact* StartUndoRedo(bool undo);
    void FinishUndoRedo();

    bool GetUndoMenuText(std::string* text) const;
    bool GetRedoMenuText(std::string* text) const;
    void SetLimit(int32_t limit);
    int32_t GetLimit() const { return m_limit; }
    void Clear();
    int GetCount(bool undo) const;
    const CRynUndoTransact* GetTop(bool undo) const;

private:
    using Stack = std::vector<std::unique_ptr<CRynUndoTransact>>;
    CRynUndoItem* NewItem();
    void RemoveBottom(Stack& stack, uint16_t check);

    int32_t m_limit = 20;
    Stack m_undo;
    Stack m_redo;
    bool m_undoing = false;
    bool m_redoing = false;
    std::unique_ptr<CRynUndoTransact> m_open;
};

// The action name of an undo operation code (101-146), "" for another code. Names that
// speak of bars pass through the placeholder expansion that the application installs.
std::string RynUndoActionName(uint16_t code);
using RynUndoPlaceholderExpander = std::string (*)(const std::string& text);
void RynSetUndoPlaceholderExpander(RynUndoPlaceholderExpander expander);
