// Song > Convert Meter and Song > Protection, chosen from the main window's menus, go through
// the song view as its other edits do: the conversion and the removal of the protection are
// each one step that Edit > Undo takes back, and a song that may not be edited refuses Convert
// Meter before its dialog opens.
#include "tests/app/shell/SongViewHarness.h"

#include "music/basics/MusicTime.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynConvertMeterDlg.h"
#include "music/views/RynSongCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

using songview::SongViewTest;

constexpr int kMsgProtectedDetails = 10591;
constexpr uint16_t kTutorialsZone = 101;
constexpr uint16_t kMixerZone = 201;

class SongMenuStepsTest : public SongViewTest {
protected:
    // Answers each Convert Meter dialog that opens with the meter and OK; counts them.
    void AnswerConvertMeter(uint16_t meter)
    {
        watch_ = std::make_unique<QTimer>();
        QObject::connect(watch_.get(), &QTimer::timeout, [this, meter] {
            QPointer<CRynConvertMeterDlg> dialog = dynamic_cast<CRynConvertMeterDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered_.contains(dialog.data()))
                return;
            answered_.insert(dialog.data());
            ++dialogs_;
            dialog->SelectMeter(meter);
            if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("1")))
                ok->click();
        });
        watch_->start(10);
    }
    std::vector<uint16_t> Meters() const
    {
        std::vector<uint16_t> meters;
        for (int bar = 0; bar < Section().GetBarCount(); ++bar)
            meters.push_back(Section().GetBarArray().GetTimeSig(bar));
        return meters;
    }

    std::unique_ptr<QTimer> watch_;
    QSet<QObject*> answered_;
    int dialogs_ = 0;
};

TEST_F(SongMenuStepsTest, ConvertMeterIsOneStepThatUndoTakesBack)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(BringToFront(frame));
    const std::vector<uint16_t> before = Meters();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.front(), MakeTimeSigWord(4, 4));
    const std::string text = songview::SectionText(Section());
    Song().GetUndoManager().Clear();

    AnswerConvertMeter(MakeTimeSigWord(2, 4));
    ASSERT_TRUE(Enabled(rynsongcmd::kConvertMeter));
    Command(rynsongcmd::kConvertMeter);
    KepDeliverPosted();
    ASSERT_EQ(dialogs_, 1);
    ASSERT_EQ(Meters(), std::vector<uint16_t>(before.size() * 2, MakeTimeSigWord(2, 4)));

    EXPECT_EQ(Song().GetUndoManager().GetCount(true), 1);
    ASSERT_TRUE(Enabled(rynsongcmd::kUndo)) << "Edit > Undo takes the conversion back";
    Command(rynsongcmd::kUndo);
    KepDeliverPosted();
    EXPECT_EQ(Meters(), before);
    EXPECT_EQ(songview::SectionText(Section()), text);
}

TEST_F(SongMenuStepsTest, ASongThatMayNotBeEditedRefusesConvertMeter)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(BringToFront(frame));
    const std::vector<uint16_t> before = Meters();
    Song().GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EDITING;
    AnswerConvertMeter(MakeTimeSigWord(2, 4));
    app_->shown.clear();
    // No: the details of the protection are not wanted.
    app_->answers = {kKepIdNo};

    Command(rynsongcmd::kConvertMeter);
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{kMsgProtectedDetails});
    EXPECT_EQ(dialogs_, 0) << "the dialog does not open";
    EXPECT_EQ(Meters(), before);
}

TEST_F(SongMenuStepsTest, RemovingTheProtectionIsOneStepThatUndoTakesBack)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(BringToFront(frame));
    // Credits locked, and the author lets the protection go without a password.
    const uint32_t flags = 0x10000 | 0x0001;
    Song().GetSongSettings().protectionFlags = flags;
    Song().GetUndoManager().Clear();
    // OK in the protection dialog removes the protection.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("1")))
                ok->click();
    });
    watch.start(10);
    Command(rynsongcmd::kProtection);
    KepDeliverPosted();
    watch.stop();
    ASSERT_EQ(Song().GetSongSettings().protectionFlags, 0u);

    ASSERT_TRUE(Enabled(rynsongcmd::kUndo));
    Command(rynsongcmd::kUndo);
    KepDeliverPosted();
    EXPECT_EQ(Song().GetSongSettings().protectionFlags, flags);
}

// Outside the song's own zones the protection is shown all the same when a refused command
// asks for its details, and removing it is still one undoable step.
TEST_F(SongMenuStepsTest, ProtectionDetailsAskedForFromTheTutorialsZoneOpenAndUndo)
{
    CKepFrame& frame = Start();
    ASSERT_TRUE(BringToFront(frame));
    View().SelectEntryByKey(kTutorialsZone, true);
    KepDeliverPosted();
    ASSERT_EQ(View().GetCurrentKey(), kTutorialsZone);
    const uint32_t flags = 0x10000 | 0x0001;
    Song().GetSongSettings().protectionFlags = flags;
    Song().GetUndoManager().Clear();
    int shown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("1"))) {
                ++shown;
                ok->click();
            }
    });
    watch.start(10);
    // As a refused command posts it when the user wants the details.
    app_->PostAppCommand(rynsongcmd::kProtection, true);
    WaitFor([&shown] { return shown > 0; }, 5000);
    KepDeliverPosted();
    watch.stop();
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(Song().GetSongSettings().protectionFlags, 0u);
    ASSERT_EQ(Song().GetUndoManager().GetCount(true), 1);
    View().SelectEntryByKey(kMixerZone, true);
    KepDeliverPosted();
    Command(rynsongcmd::kUndo);
    KepDeliverPosted();
    EXPECT_EQ(Song().GetSongSettings().protectionFlags, flags);
}

} // namespace
