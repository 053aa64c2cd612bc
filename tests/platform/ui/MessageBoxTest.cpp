/*
 * Exercises the message box from the splitting of its text to its buttons, keys, layout, wrapping,
 * deferral and fonts. Showing a box blocks, so the tests first queue an action with WhenBox, which
 * runs inside the box's event loop, measures or presses something and must end by closing the box.
 * Buttons are found by object names that are their positions, counted from 1, and the check box by
 * the name 4. Layout is checked against font metrics or against the pixels of a grabbed picture.
 */
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Acts on the box once it is up.
void WhenBox(std::function<void(QWidget*)> act) {
    // The action is captured by value because WhenBox returns before the timer fires. Keys need an
    // active window, so a box that does not become active is closed instead, which lets the
    // blocking call return.
    QTimer::singleShot(0, [act] {
        QWidget* box = QApplication::activeModalWidget();
        box->activateWindow();
        if (QTest::qWaitForWindowActive(box))
            act(box);
        else
            box->close();
    });
}

TEST(MessageBox, FirstSentenceBecomesTheHeading) {
    struct Case {
        const char* text;
        const char* heading;
        const char* body;
        bool hasHeading;
    };
    // The heading keeps the space after its full stop or question mark, while the line breaks of a
    // blank line are dropped. Whichever end comes first wins: in the fourth case the full stop
    // precedes the blank line, which therefore stays in the body. A sentence with nothing after it
    // is all body and gives no heading.
    const Case cases[] = {
        {"Encountered system error while reading the file. It may be locked or corrupt.",
         "Encountered system error while reading the file. ", "It may be locked or corrupt.", true},
        {"Save changes? They will be lost.", "Save changes? ", "They will be lost.", true},
        {"No sentence end here", "", "No sentence end here", false},
        {"First part. Still first\n\nSecond", "First part. ", "Still first\n\nSecond", true},
        {"Heading line\r\n\r\nBody line", "Heading line", "Body line", true},
        {"Ends with a dot.", "", "Ends with a dot.", false},
    };
    for (const Case& c : cases) {
        const VrxMessageParts parts = VrxSplitMessage(c.text);
        EXPECT_EQ(parts.hasHeading, c.hasHeading) << c.text;
        EXPECT_EQ(parts.heading, c.heading) << c.text;
        EXPECT_EQ(parts.body, c.body) << c.text;
    }
    // The heading's trailing space survives here as well, so it stands before the two line breaks.
    EXPECT_EQ(VrxSplitFirstSentence("A. B"), "A. \n\nB");
}

TEST(MessageBox, ButtonsKeysAndDefaults) {
    struct Case {
        uint32_t style;
        std::function<void(QWidget*)> act;
        int result;
        const char* name;
    };
    // Keys go to the widget that has the focus, as a user's would, and to the box itself when none
    // has it. The focus is looked up when the action runs, since the box does not exist yet when
    // the case table is built.
    auto key = [](Qt::Key k) {
        return [k](QWidget* box) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, k); };
    };
    // Enter presses the button that has the focus, wherever Tab took it.
    auto tabThenEnter = [](int tabs) {
        // The focus widget is fetched anew for each key because every Tab may have moved it. From
        // the default Yes in Yes/No/Cancel, two Tabs pass No and reach Cancel.
        return [tabs](QWidget* box) {
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        };
    };
    auto click = [](int position) {
        return [position](QWidget* box) {
            QTest::mouseClick(box->findChild<QPushButton*>(QString::number(position)), Qt::LeftButton);
        };
    };
    // A letter is matched against the buttons of the set shown, so R answers Replace in one set
    // and Retry in another. A default number past the end falls back to the last button: the third
    // default in Yes/No answers No. Escape in a box with only OK returns 0, which tells it apart
    // from a press of OK.
    const Case cases[] = {
        {MB_YESNO, key(Qt::Key_Y), IDYES, "Y in Yes/No"},
        {MB_MERGEREPLACECANCEL, key(Qt::Key_R), IDREPLACE, "R is Replace"},
        {MB_ABORTRETRYIGNORE, key(Qt::Key_R), IDRETRY, "R is Retry"},
        {MB_MERGEREPLACECANCEL, key(Qt::Key_M), IDMERGE, "M is Merge"},
        // Escape cancels where the box has Cancel: it never answers No to "save changes?" nor Replace.
        {MB_YESNOCANCEL, key(Qt::Key_Escape), IDCANCEL, "Escape in Yes/No/Cancel"},
        {MB_MERGEREPLACECANCEL, key(Qt::Key_Escape), IDCANCEL, "Escape in Merge/Replace/Cancel"},
        {MB_ABORTRETRYIGNORE, key(Qt::Key_Escape), IDRETRY, "Escape without Cancel answers the second button"},
        {MB_OK, key(Qt::Key_Escape), 0, "Escape in a one-button box"},
        {MB_OKCANCEL, click(2), IDCANCEL, "second button"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, key(Qt::Key_Return), IDCANCEL, "third default"},
        {MB_YESNO | MB_DEFBUTTON3, key(Qt::Key_Return), IDNO, "third default with two"},
        {MB_YESNO | MB_DEFBUTTON2, key(Qt::Key_Space), IDNO, "second default takes focus"},
        {MB_RETRYCANCEL, click(1), IDRETRY, "retry"},
        {MB_YESNO, tabThenEnter(1), IDNO, "Tab to No, then Enter"},
        {MB_YESNOCANCEL, tabThenEnter(2), IDCANCEL, "Tab twice to Cancel, then Enter"},
        {MB_YESNO | MB_DEFBUTTON2, tabThenEnter(1), IDYES, "Tab from the default No to Yes, then Enter"},
    };
    for (const Case& c : cases) {
        WhenBox(c.act);
        VrxMessageBoxRequest request;
        request.text = "Question? Details.";
        request.style = c.style | MB_ICONQUESTION;
        EXPECT_EQ(VrxMessageBox(request), c.result) << c.name;
        // The open state must be cleared once the call returns, because a box asked for while
        // another is open is not shown and the next case would get 0.
        EXPECT_FALSE(VrxIsMessageBoxOpen());
    }
}

// The window manager draws a close box only for the sets with Cancel, and never minimise or
// maximise buttons; it reads the flags only when they are a customised set.
TEST(MessageBox, OnlyBoxesWithCancelHaveACloseBox) {
    const std::pair<uint32_t, bool> cases[] = {{MB_OK, false},         {MB_OKCANCEL, true},
                                               {MB_ABORTRETRYIGNORE, false}, {MB_YESNOCANCEL, true},
                                               {MB_YESNO, false},      {MB_RETRYCANCEL, true},
                                               {MB_MERGEREPLACECANCEL, true}};
    for (const auto& [style, closeBox] : cases) {
        Qt::WindowFlags flags;
        WhenBox([&flags](QWidget* box) {
            // The flags are copied out before the click, while the box is still there to be asked.
            // Button 1 exists in every set, so the same click ends each case.
            flags = box->windowFlags();
            box->findChild<QPushButton*>("1")->click();
        });
        VrxMessageBoxRequest request;
        request.text = "Question? Details.";
        request.style = style;
        VrxMessageBoxEx(request);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << style;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << style;
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), closeBox) << style;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << style;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << style;
    }
}

// Shows the same request twice, first without and then with the check box, so the difference in
// height comes from the check box alone. The state starts as true, is seen as checked in the box,
// and the click must write false back through the pointer.
TEST(MessageBox, CheckBoxStateGoesBothWaysAndMakesTheBoxTaller) {
    int plainHeight = 0;
    WhenBox([&](QWidget* box) {
        plainHeight = box->height();
        box->findChild<QPushButton*>("1")->click();
    });
    VrxMessageBoxRequest request;
    request.text = "Heading. Body.";
    VrxMessageBoxEx(request);

    bool checked = true;
    int checkHeight = 0;
    WhenBox([&](QWidget* box) {
        checkHeight = box->height();
        auto* check = box->findChild<QCheckBox*>("4");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(check->text(), " Check each time in future ");
        check->click();
        box->findChild<QPushButton*>("1")->click();
    });
    request.checkText = "Check each time in future";
    request.checkState = &checked;
    EXPECT_EQ(VrxMessageBoxEx(request), IDOK);
    EXPECT_FALSE(checked);
    // Vertical dialog units are eighths of the font height: with a height of 13 pixels, 18 units
    // make 18 * 13 / 8 = 29. The tolerance of 3 pixels below absorbs rounding.
    const int eighteenUnits = 18 * QFontMetrics(QFont("MS Sans Serif", 8)).height() / 8;
    EXPECT_NEAR(checkHeight - plainHeight, eighteenUnits, 3);
}

// The buttons and the check box write in 8 points of the face the caller names, and the check
// box sits 44 to 34 dialog units above the bottom, as wide as its box and its text.
TEST(MessageBox, ControlsTakeTheEightPointDialogFont) {
    QFont dialogFont;
    QRect checkRect;
    int boxHeight = 0;
    WhenBox([&](QWidget* box) {
        dialogFont = box->findChild<QPushButton*>("1")->font();
        auto* check = box->findChild<QCheckBox*>("4");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->font(), dialogFont);
        checkRect = check->geometry();
        boxHeight = box->height();
        box->findChild<QPushButton*>("1")->click();
    });
    bool checked = false;
    VrxMessageBoxRequest request;
    request.text = "Heading. Body.";
    request.face = "DejaVu Sans";
    request.checkText = "Check each time in future";
    request.checkState = &checked;
    VrxMessageBoxEx(request);
    EXPECT_EQ(dialogFont.family(), "DejaVu Sans");
    EXPECT_EQ(dialogFont.pointSize(), 8);
    const QFontMetrics metrics(dialogFont);
    // The horizontal base unit is the average width of the 52 letters, rounded to the nearest
    // pixel. A total of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7, where the exact average is
    // 6.5.
    const int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.height();
    EXPECT_EQ(checkRect.left(), 8 * baseX / 4);
    EXPECT_EQ(checkRect.top(), boxHeight - 44 * baseY / 8);
    // The two edges are converted separately and then subtracted, since integer division makes
    // that differ from converting 10 units at once. With baseY 15 the edges are 82 and 63, a
    // height of 19, whereas 10 * 15 / 8 is 18.
    EXPECT_EQ(checkRect.height(), 44 * baseY / 8 - 34 * baseY / 8);
    // 12 horizontal units are allowed for the square and its gap, and the text is measured with
    // the space that the box puts on either side of it.
    EXPECT_EQ(checkRect.width(), 12 * baseX / 4 + metrics.horizontalAdvance(" Check each time in future "));
}

// A name too long for a line, in the heading or in the body, is broken over lines, not cut at
// the box's edge: the margin right of the text stays empty and the box grows to hold it.
TEST(MessageBox, ALongNameIsWrappedWhole) {
    // One unbroken run of 150 letters offers no space to wrap at, so it fits only if the box
    // breaks inside the word.
    const std::string name(150, 'W');
    struct Case {
        std::string text;
        int height = 0;
        bool marginEmpty = false;
    };
    // The first case has a short name and serves as the height to compare with; the second puts
    // the long name in the heading and the third in the body.
    Case cases[] = {{"The song 'Short' has changed.  Do you want to save the changes?"},
                    {"The song '" + name + "' has changed.  Do you want to save the changes?"},
                    {"Saved.  The file " + name + " was written."}};
    for (Case& c : cases) {
        WhenBox([&c](QWidget* box) {
            c.height = box->height();
            const QImage picture = box->grab().toImage();
            const int buttonsTop = box->findChild<QPushButton*>("1")->y();
            // The top right corner pixel is taken as the background colour. The last four columns
            // must match it in every row above the buttons; a single differing pixel there means
            // text ran to the edge.
            const QRgb background = picture.pixel(picture.width() - 1, 0);
            c.marginEmpty = true;
            for (int y = 0; y < buttonsTop; ++y)
                for (int x = picture.width() - 4; x < picture.width(); ++x)
                    c.marginEmpty = c.marginEmpty && picture.pixel(x, y) == background;
            box->findChild<QPushButton*>("1")->click();
        });
        VrxMessageBoxRequest request;
        request.text = c.text;
        request.style = MB_YESNOCANCEL;
        VrxMessageBoxEx(request);
        EXPECT_TRUE(c.marginEmpty) << c.text;
    }
    const int line = QFontMetrics(QFont("MS Sans Serif", 8)).height();
    // The three boxes share one button set, so extra height comes from the text. More than two
    // additional lines are required, which a name cut off or wrapped only once would not give.
    EXPECT_GT(cases[1].height, cases[0].height + 2 * line) << "the heading takes the lines the name needs";
    EXPECT_GT(cases[2].height, cases[0].height + 2 * line) << "so does the body";
}

// A path too long for a line breaks after a folder's slash, never inside a folder or file name:
// the last line of the body is the path from one of its folders on, wherever the folders before
// it put the line's end.
TEST(MessageBox, ALongPathBreaksBetweenFoldersAndKeepsTheFileName) {
    const std::string name = "Untitled.vrs";
    // Lengthening one folder name by 0 to 11 letters shifts everything after it, so the line's end
    // falls at different places in the path.
    for (int extra = 0; extra < 12; ++extra) {
        const std::string path = "/home/musician/Documents/Kestrova/Packages/Arrangements" + std::string(extra, 'x') +
                                 "/Choir/Rehearsals/Spring/" + name;
        int lastLineInk = 0;
        std::vector<int> tailWidths;  // the path from after each slash on
        WhenBox([&](QWidget* box) {
            QFont body("MS Sans Serif");
            // This is 8.5 points in pixels, computed in tenths of a point with integer division:
            // at 96 dpi, 96 * 85 / 720 = 11. The tails have to be measured in the size the body is
            // drawn in, or no width would match.
            body.setPixelSize(box->logicalDpiY() * 85 / 720);
            const QString whole = QString::fromStdString(path);
            // Collects one width for each allowed break. The last slash leaves Untitled.vrs, the
            // one before it Spring/Untitled.vrs, and so on back to the whole path without its
            // first slash.
            for (qsizetype slash = whole.indexOf('/'); slash >= 0; slash = whole.indexOf('/', slash + 1))
                tailWidths.push_back(QFontMetrics(body).horizontalAdvance(whole.mid(slash + 1)));
            const QImage picture = box->grab().toImage();
            const int buttonsTop = box->findChild<QPushButton*>("1")->y();
            auto dark = [&picture](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
            // The lowest row of text above the buttons, then the rows of ink above it up to a blank row.
            int bottom = buttonsTop - 1;
            auto rowHasInk = [&](int y) {
                for (int x = 0; x < picture.width(); ++x)
                    if (dark(x, y))
                        return true;
                return false;
            };
            // Climbs from just above the buttons past the empty rows to the lowest text row; the
            // next loop then climbs on until a blank row, which bounds the last line of text.
            while (bottom > 0 && !rowHasInk(bottom))
                --bottom;
            int top = bottom;
            while (top > 0 && rowHasInk(top - 1))
                --top;
            int left = picture.width();
            int right = -1;
            for (int y = top; y <= bottom; ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (dark(x, y)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            // Both end columns contain ink, hence the 1 added. The result is the drawn width of
            // the last line, which is all the picture can tell about where the break fell.
            lastLineInk = right - left + 1;
            box->findChild<QPushButton*>("1")->click();
        });
        VrxMessageBoxRequest request;
        request.text = "Packaging has completed successfully. The package has been saved in the following location:\n\n" + path;
        VrxMessageBoxEx(request);
        // Drawn ink and advance width differ slightly, because the advance includes the blank
        // space around the outer letters, so a match within 3 pixels counts.
        const bool atASlash = std::any_of(tailWidths.begin(), tailWidths.end(),
                                          [lastLineInk](int width) { return std::abs(width - lastLineInk) <= 3; });
        EXPECT_TRUE(atASlash) << path << ": last line " << lastLineInk << " px";
    }
}

TEST(MessageBox, ABoxAskedForWhileOneIsOpenIsNotShown) {
    // Starting at -1 separates a nested call that returned 0 from an action that never ran. The
    // inner call has to return at once, since the click that closes the outer box comes after it.
    int inner = -1;
    WhenBox([&](QWidget* box) {
        VrxMessageBoxRequest nested;
        nested.text = "Inner";
        inner = VrxMessageBoxEx(nested);
        box->findChild<QPushButton*>("1")->click();
    });
    VrxMessageBoxRequest request;
    request.text = "Outer";
    EXPECT_EQ(VrxMessageBoxEx(request), IDOK);
    EXPECT_EQ(inner, 0);
}

TEST(MessageBox, QuestionsThatCannotBeShownNeverAnswerOkOrNo) {
    struct Case {
        uint32_t style;
        int answer;
    };
    // Sets with a Cancel button answer IDCANCEL. The others answer their default button: Yes/No
    // gives IDYES, or IDNO when the second button is the default, and a plain OK box gives IDOK.
    const Case cases[] = {{MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},     {MB_YESNOCANCEL, IDCANCEL},
                          {MB_RETRYCANCEL, IDCANCEL}, {MB_MERGEREPLACECANCEL, IDCANCEL}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
                          {MB_YESNO, IDYES},       {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE}};
    CVrxApp app("Kestrova");
    app.DeferMessageBoxes(true);
    for (const Case& c : cases)
        EXPECT_EQ(app.DoMessageBox("Save changes?", c.style), c.answer) << c.style;
    // Each request is kept, even though all of them carry the same text.
    EXPECT_EQ(app.DeferredMessages().size(), std::size(cases));

    // Switching off shows the collected boxes in order, each with OK.
    int shown = 0;
    // Presses the first button of the box that is up, then queues itself again until all boxes
    // have been counted. A run that finds no box counts nothing and simply tries again, so the gap
    // between two boxes does no harm.
    std::function<void()> closeNext = [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++shown;
            box->findChild<QPushButton*>("1")->click();
        }
        if (shown < static_cast<int>(std::size(cases)))
            QTimer::singleShot(0, closeNext);
    };
    QTimer::singleShot(0, closeNext);
    // The collected boxes are shown within this call, one after another, which is why the closing
    // timer is queued before it and the count can be checked straight after.
    app.DeferMessageBoxes(false);
    EXPECT_EQ(shown, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(app.DeferredMessages().empty());
}

TEST(MessageBox, FontsFollowTheFaceListAndIndexRule) {
    CVrxApp app("Kestrova");
    // Faces are tried in order; the first is not installed, so the second is chosen.
    app.CreateUiFonts({"No Such Face At All", "DejaVu Sans"});
    EXPECT_EQ(CVrxApp::SetUiFaceName(nullptr), "DejaVu Sans");
    EXPECT_EQ(CVrxApp::FontIndex(false, true, false), 4);
    EXPECT_EQ(CVrxApp::FontIndex(true, false, true), 2);
    EXPECT_DOUBLE_EQ(app.GetFont(false, false, false).pointSizeF(), 8.5);
    EXPECT_TRUE(app.GetFont(true, true, false).bold());
    // With whole pixel heights this means at least as tall, so equal heights pass.
    EXPECT_GT(app.GetFontHeight(true, false, false), app.GetFontHeight(false, false, false) - 1);
    EXPECT_EQ(VrxGetVrxApp(), &app);
    // Tooltips write in the dialog font, not the desktop's.
    EXPECT_EQ(QToolTip::font().family(), app.GetFont(false, false, false).family());
    EXPECT_DOUBLE_EQ(QToolTip::font().pointSizeF(), 8.5);
    // The face name is set through a static function, not on the app object of this test, so it is
    // given another value before the test ends.
    CVrxApp::SetUiFaceName("Tahoma");
}

}  // namespace
