#pragma once
// A section grid control in a window that records its notifications, showing a small
// section: chords, rhythm, melody and drums (or eight tracks with scales and more drums).
#include "framework/frame/KepMenu.h"
#include "music/events/RynChordSegment.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynDisplaySettings.h"
#include "tests/music/grid/drawer/GridDisplay.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/controls/ControlTestSupport.h"
#include "tests/music/song/SectionFixture.h"

#include <QMenu>

#include <string>
#include <vector>

namespace gridtest {

constexpr int kGridId = 2001;

// Records the message for a name that names nothing instead of showing it.
class TestGrid : public CRynSectionCtrl {
public:
    using CRynSectionCtrl::CRynSectionCtrl;
    std::vector<std::string> messages;
    std::vector<std::string> menuItems;
    int menuChoice = 0;
    int menuScheme = -1; // the colour scheme the menu is drawn in; -1: not the program's menu

protected:
    void ShowBadName(const std::string& message) override { messages.push_back(message); }
    int ChooseFromMenu(QMenu& menu, const QPoint&) override
    {
        menuItems.clear();
        const CKepMenu* look = CKepMenu::FromHandle(&menu);
        menuScheme = look != nullptr ? look->GetColorScheme() : -1;
        for (const QAction* action : menu.actions())
            menuItems.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return menuChoice;
    }
};

struct GridHarness {
    sectiontest::Fixture song;
    CRynDisplaySettings display;
    NotifySink sink;
    TestGrid* grid = nullptr;

    explicit GridHarness(int bars = 4, bool eightTracks = false, int width = 800, int height = 600)
        : song(bars, eightTracks, true, eightTracks ? 4 : 1)
    {
        gridtest::InitDisplay(display);
        sink.resize(width, height);
        grid = new TestGrid(&sink);
        grid->SetDisplaySettings(&display);
        grid->Create(0, {0, 0, width, height}, &sink, kGridId);
        Show();
    }

    void Show()
    {
        const int tracks = song.section->GetTrackCount();
        std::vector<uint16_t> colours;
        std::vector<uint16_t> backgrounds;
        static constexpr uint16_t kLooks[][2] = {{228, 209}, {224, 209}, {221, 209}, {217, 209}};
        for (int t = 0; t < tracks; ++t) {
            colours.push_back(kLooks[t % 4][0]);
            backgrounds.push_back(kLooks[t % 4][1]);
        }
        grid->SetSection(song.section.get(), colours, backgrounds, false, 16, 100, true);
        grid->Refresh(false, false, 0, 0);
        KepDeliverPosted();
        sink.commands.clear();
    }

    // The codes the grid posted since the last call.
    std::vector<uint16_t> Posted()
    {
        KepDeliverPosted();
        std::vector<uint16_t> codes;
        for (const auto& [id, code] : sink.commands)
            if (id == kGridId)
                codes.push_back(code);
        sink.commands.clear();
        return codes;
    }

    void Type(const std::string& text)
    {
        QTest::keyClicks(grid, QString::fromStdString(text));
        QTest::keyClick(grid, Qt::Key_Return);
    }

    // What the section zone does with a chosen value: the cursor cell gets the pattern, the
    // typed root and, on a chord track, the typed bass, as one undoable edit.
    void ApplyChosenValue()
    {
        const RynCell cell = grid->GetCursor();
        std::unique_ptr<CRynSegment> copy = song.section->GetTrackArray(cell.track)->CreateSegment();
        copy->Copy(*song.section->GetSegment(cell.track, cell.segment), true);
        copy->SetPattern(grid->GetChosenValue());
        if (const RynHarmonyName* typed = grid->GetTypedValue()) {
            copy->SetRoot(typed->rootCode);
            if (auto* chord = dynamic_cast<CRynChordSegment*>(copy.get()))
                chord->SetBass(typed->bassPitch);
        }
        song.undo.BeginTransaction(126, 0, cell, kRynNoneCellRange, nullptr);
        song.section->SetSegment(cell.track, cell.segment, *copy);
        song.undo.EndTransaction(0, cell, kRynNoneCellRange, nullptr);
    }
};

} // namespace gridtest
