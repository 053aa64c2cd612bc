#include "framework/app/KepApp.h"
#include "framework/document/KepDoc.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxMessageBox.h"

#include <gtest/gtest.h>

#include "framework/frame/KepCmdUI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

TEST(KepAppMessageTest, FieldsFillTheTableTextAndIdZeroShowsItsTextAsItStands)
{
    // 6236: "An error occurred while reading the file:\n\n'%s'\n\n%s"
    EXPECT_EQ(CKepApp::FormatMessage(6236, {std::string("/a.vrs"), KepMessageField::FromString(6281)}),
        "An error occurred while reading the file:\n\n'/a.vrs'\n\nThis file is not of the correct type.  Please check and try again.");
    EXPECT_EQ(CKepApp::FormatMessage(0, {std::string("Blue Moon\n\n100% %s comments")}), "Blue Moon\n\n100% %s comments");
    EXPECT_EQ(CKepApp::FormatMessage(0, {}), "");
}

// The export and gain messages carry their number in a "%d" field and a literal "%%".
TEST(KepAppMessageTest, NumberFieldsAreFilledAndDoublePercentShowsOne)
{
    EXPECT_EQ(CKepApp::FormatMessage(10398, {std::string("/songs"), std::string("- Take.wav"), std::string("80")}),
        "The song was successfully exported to:\n\n/songs/\n- Take.wav\n\nA recording gain of 80% was used.");
    const std::string clipping = CKepApp::FormatMessage(10396, {std::string("135")});
    EXPECT_NE(clipping.find("for this recording is 135%.\n\nWould"), std::string::npos) << clipping;
}

// The application with no song, whose question box is watched.
class QuestionApp : public CKepApp {
public:
    QuestionApp() : CKepApp("Kestrova Test") {}
    using CKepApp::ShowCheckedMessage;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

TEST(KepAppMessageTest, QuestionsWithACheckBoxTakeTheInterfaceFace)
{
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    CVrxApp::SetUiFaceName("DejaVu Sans");
    QuestionApp app;
    QString family;
    QTimer::singleShot(0, [&family] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            family = box->font().family();
            box->close();
        }
    });
    bool keep = true;
    app.ShowCheckedMessage("Would you like to diagnose and fix the problem now?", MB_YESNO | MB_ICONEXCLAMATION, keep);
    CVrxApp::SetUiFaceName(savedFace.c_str());
    EXPECT_EQ(family, QStringLiteral("DejaVu Sans"));
}

// Unticking "Check each time in future" counts however the box is left: Escape in a box with only
// OK answers nothing, yet the user's unticking is kept and the caller hears OK.
TEST(KepAppMessageTest, AnUntickedCheckBoxIsKeptWhenEscapeClosesTheBox)
{
    struct Case {
        unsigned type;
        int key;
        int answer;
    };
    const Case cases[] = {{MB_OK | MB_ICONASTERISK, Qt::Key_Escape, IDOK},
                          {MB_OK | MB_ICONASTERISK, Qt::Key_Return, IDOK},
                          {MB_YESNO | MB_ICONQUESTION, Qt::Key_N, IDNO}};
    QuestionApp app;
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&c] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (auto* check = box->findChild<QCheckBox*>("4"))
                    check->setChecked(false);
                QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
                QApplication::sendEvent(box->focusWidget() != nullptr ? box->focusWidget() : box, &press);
            }
        });
        bool keep = true;
        EXPECT_EQ(app.ShowCheckedMessage("This has no effect. The song plays its own style.", c.type, keep), c.answer)
            << c.key;
        EXPECT_FALSE(keep) << c.key;
    }
}

// A command's text comes from what shows it, a menu item or a control, with the product's
// names filled in; a state object that stands for neither keeps its text.
TEST(KepAppMessageTest, CommandTextIsTheItemsOwnTextExpanded)
{
    QuestionApp app;
    const std::string name = app.ExpandPlaceholders("#vrem#");
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(name.find('#'), std::string::npos);
    QAction item(QStringLiteral("&About #vrem#..."));
    QWidget page;
    QPushButton button(QStringLiteral("Visit #vrem#"), &page);
    struct Case {
        void* other;
        std::string text;
    };
    for (const Case& c : {Case{&item, "&About " + name + "..."}, Case{&button, "Visit " + name}, Case{nullptr, "kept"}}) {
        CKepCmdUI ui(59111, c.other);
        ui.SetText("kept");
        app.ExpandCommandText(ui);
        EXPECT_EQ(ui.GetText(), c.text);
    }
}

} // namespace
