/*
 * Drives the printing options page for tutorial topics and checks its buttons, labels and break
 * lists against the settings it edits. A shared fixture puts settings and a topic in place, builds
 * the page on them and activates it in a property sheet; the tests then send commands or widget
 * signals and read back both the controls and the settings. Scope 0 stands for one topic, 1 for
 * its tutorial and 2 for all tutorials.
 */
#include "ShippedTopics.h"

#include "framework/controls/KepButton.h"
#include "framework/settings/KepTopicSettings.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/tutorials/controls/KepPrintTopicPage.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {
// The page is given pointers to settings and screen, so both are declared before it and are
// destroyed after it.
struct PrintTopicPageUnderTest {
    CKepTopicSettings settings;
    CKepTopicDrawer screen;
    std::unique_ptr<CKepPrintTopicPage> page;
    CKepPropertySheet sheet{"Printing Options"};

    // The scope is set after the defaults, and the topic is chosen before the page exists, so the
    // page's first display already reflects both.
    explicit PrintTopicPageUnderTest(int32_t topic, uint16_t scope = 0)
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        settings.ResetDefaults();
        settings.scope = scope;
        screen.SetSource(&ShippedTopics(), true, 2);
        screen.SetTopic(topic, true);
        page = std::make_unique<CKepPrintTopicPage>(&settings, 0, &screen);
        sheet.AddPage(page.get());
        sheet.SetActivePage(0);
    }
    QWidget* Item(int id) const { return page->GetDlgItem(id); }
    // The id must belong to a QLabel, since the result of the cast is used directly.
    QString Text(int id) const { return qobject_cast<QLabel*>(Item(id))->text(); }
    CKepButton* Button(int id) const { return dynamic_cast<CKepButton*>(Item(id)); }
    // A missing control also counts as unchecked, so a false result alone does not prove that the
    // button exists.
    bool Checked(int id) const { return Button(id) != nullptr && Button(id)->GetCheck(); }
    void Click(int id) const
    {
        KepSendCommand(page.get(), id);
        // Delivers what the command posted, so that the checks after a click see its final effect.
        KepDeliverPosted();
    }
};
} // namespace

TEST(KepPrintTopicPage, TheScopeButtonsShowWhatWillBePrinted)
{
    // Topic 304 is topic 4 of tutorial 3, as 304 = 3 * 100 + 4, hence "(3.4)" in the label and
    // "(3)" once the tutorial is chosen.
    PrintTopicPageUnderTest view(304);
    EXPECT_TRUE(view.Checked(CKepPrintTopicPage::kTopicButton));
    // The program's own buttons, each with its 32-pixel picture beside its name; the chosen one
    // writes its name in bold.
    const std::pair<int, uint32_t> pictures[] = {{CKepPrintTopicPage::kTopicButton, 5388},
                                                 {CKepPrintTopicPage::kTutorialButton, 5386},
                                                 {CKepPrintTopicPage::kAllButton, 5387}};
    for (const auto& [id, image] : pictures) {
        const CKepButton* button = view.Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetImageId(), image);
        KepRect picture, name;
        button->CalcLayout({0, 0, button->width(), button->height()}, picture, name);
        EXPECT_EQ(picture.Width(), 32) << id;
        // Adding 1 lets the two rectangles touch: the picture's right edge may equal the name's
        // left edge.
        EXPECT_LT(picture.right, name.left + 1) << "the picture stands left of the name";
        EXPECT_EQ(button->font().bold(), id == CKepPrintTopicPage::kTopicButton) << id;
    }
    EXPECT_EQ(view.Text(CKepPrintTopicPage::kScopeLabel), "Topic :");
    EXPECT_EQ(view.Text(CKepPrintTopicPage::kSelectionLabel), " (3.4)  Inversions");
    // A single topic leaves both break lists disabled. The tutorial scope enables the topic
    // breaks, and the scope of all tutorials enables the tutorial breaks as well.
    EXPECT_FALSE(view.Item(CKepPrintTopicPage::kTopicBreakCombo)->isEnabled());
    EXPECT_FALSE(view.Item(CKepPrintTopicPage::kTutorialBreakCombo)->isEnabled());

    view.Click(CKepPrintTopicPage::kTutorialButton);
    EXPECT_EQ(view.settings.scope, 1);
    EXPECT_TRUE(view.page->IsModified());
    EXPECT_TRUE(view.Checked(CKepPrintTopicPage::kTutorialButton));
    EXPECT_FALSE(view.Checked(CKepPrintTopicPage::kTopicButton));
    EXPECT_EQ(view.Text(CKepPrintTopicPage::kScopeLabel), "Tutorial :");
    EXPECT_EQ(view.Text(CKepPrintTopicPage::kSelectionLabel), " (3)  Building Chords and Inversions");
    EXPECT_TRUE(view.Item(CKepPrintTopicPage::kTopicBreakCombo)->isEnabled());
    EXPECT_FALSE(view.Item(CKepPrintTopicPage::kTutorialBreakCombo)->isEnabled());

    view.Click(CKepPrintTopicPage::kAllButton);
    EXPECT_EQ(view.settings.scope, 2);
    EXPECT_EQ(view.Text(CKepPrintTopicPage::kScopeLabel), "Title :");
    EXPECT_TRUE(view.Item(CKepPrintTopicPage::kTutorialBreakCombo)->isEnabled());
}

TEST(KepPrintTopicPage, TheSelectionStandsInAReadOnlyFrame)
{
    PrintTopicPageUnderTest view(304);
    const QWidget* label = view.Item(CKepPrintTopicPage::kSelectionLabel);
    ASSERT_NE(label, nullptr);
    const QImage image = view.page->grab().toImage();
    // The label's place is mapped to page coordinates because the picture is of the whole page.
    // The pixels sampled lie just outside the label, on its left and top, where a frame must
    // differ from the window colour.
    const QRect at(label->mapTo(view.page.get(), QPoint(0, 0)), label->size());
    const QColor face = view.page->palette().color(QPalette::Window);
    EXPECT_NE(image.pixelColor(at.left() - 1, at.center().y()), face);
    EXPECT_NE(image.pixelColor(at.center().x(), at.top() - 1), face);
}

TEST(KepPrintTopicPage, FromTheCoverOnlyAllTutorialsCanBePrinted)
{
    // The settings ask for scope 0, but topic 0 is the cover, so the page must check the button
    // for all tutorials instead.
    PrintTopicPageUnderTest view(0, 0);
    EXPECT_FALSE(view.Item(CKepPrintTopicPage::kTopicButton)->isEnabled());
    EXPECT_FALSE(view.Item(CKepPrintTopicPage::kTutorialButton)->isEnabled());
    EXPECT_TRUE(view.Checked(CKepPrintTopicPage::kAllButton));
}

TEST(KepPrintTopicPage, BreaksAreStoredAndResetKeepsTheScope)
{
    PrintTopicPageUnderTest view(201, 2);
    auto* topicBreaks = qobject_cast<QComboBox*>(view.Item(CKepPrintTopicPage::kTopicBreakCombo));
    auto* tutorialBreaks = qobject_cast<QComboBox*>(view.Item(CKepPrintTopicPage::kTutorialBreakCombo));
    ASSERT_EQ(topicBreaks->count(), 3);
    EXPECT_EQ(topicBreaks->itemText(2), " Odd Page");
    EXPECT_EQ(topicBreaks->currentIndex(), 0);
    EXPECT_EQ(tutorialBreaks->currentIndex(), 1);
    tutorialBreaks->setCurrentIndex(2);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it
    // itself to make the page store the value.
    emit tutorialBreaks->activated(2);
    topicBreaks->setCurrentIndex(1);
    emit topicBreaks->activated(1);
    EXPECT_EQ(view.settings.tutorialBreak, 2);
    EXPECT_EQ(view.settings.topicBreak, 1);
    // Reset returns the breaks from 1 and 2 to their defaults, 0 and 1, in the settings, and the
    // tutorial list must show its default again. The scope stays at 2.
    qobject_cast<QPushButton*>(view.Item(CKepPrintTopicPage::kResetButton))->click();
    EXPECT_EQ(view.settings.scope, 2);
    EXPECT_EQ(view.settings.topicBreak, 0);
    EXPECT_EQ(view.settings.tutorialBreak, 1);
    EXPECT_EQ(tutorialBreaks->currentIndex(), 1);
}
