#include "framework/controls/KepButton.h"
#include "framework/controls/KepLightButton.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = new CKepButton(&sink);
        button->Create("Play", BS_PUSHBUTTON, 32800);
        button->setGeometry(10, 10, 80, 24);
        sink.resize(200, 100);
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    int Clicks() {
        KepDeliverPosted();
        const auto n = std::count(sink.commands.begin(), sink.commands.end(), std::make_pair(32800, BN_CLICKED));
        sink.commands.clear();
        return static_cast<int>(n);
    }
    NotifySink sink;
    CKepButton* button = nullptr;
};

TEST_F(ButtonTest, ClicksCountOnlyWhenReleasedInside) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Clicks(), 1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(Clicks(), 0);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, CheckTypesFlipByMouseOnly) {
    struct Case {
        uint32_t type;
        int clicks;
        bool checked;
    };
    const Case cases[] = {{BS_AUTOCHECKBOX, 1, true}, {BS_AUTORADIOBUTTON, 2, false}, {BS_CHECKBOX, 1, false},
                          {BS_PUSHBUTTON, 1, false}};
    for (const Case& c : cases) {
        button->Create("Loop", c.type, 32800);
        button->SetCheck(false);
        for (int i = 0; i < c.clicks; ++i)
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(button->GetCheck(), c.checked) << c.type;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(button->GetCheck(), c.checked) << "keyboard, " << c.type;
    }
}

TEST_F(ButtonTest, AutoRepeatSendsWhileHeldInside) {
    button->SetAutoRepeat(50, 20);
    QCursor::setPos(button->mapToGlobal(QPoint(10, 10)));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Clicks(), 1);  // at once
    // A loaded machine delivers timer events late: wait for the repeats rather than a fixed time.
    int repeats = 0;
    QElapsedTimer clock;
    clock.start();
    while (repeats < 2 && clock.elapsed() < 5000) {
        QTest::qWait(10);
        repeats += Clicks();
    }
    EXPECT_GE(repeats, 2);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    Clicks();  // what was sent before the release
    QTest::qWait(60);
    EXPECT_EQ(Clicks(), 0);  // nothing more once released
}

TEST_F(ButtonTest, LayoutsPlaceImageAndText) {
    button->SetIcons(QIcon(QPixmap(16, 16)), QIcon(QPixmap(16, 16)));
    const KepRect c{4, 4, 76, 20};
    struct Case {
        int layout;
        bool image, text;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}, {3, true, true}, {5, true, true}};
    for (const Case& k : cases) {
        button->SetLayout(k.layout);
        KepRect image, text;
        button->CalcLayout(c, image, text);
        EXPECT_EQ(image.left != INT32_MIN, k.image) << k.layout;
        EXPECT_EQ(text.left != INT32_MIN, k.text) << k.layout;
        if (k.image && k.text) {
            EXPECT_EQ(image.left, c.left + 5);
            EXPECT_EQ(text.left, image.right + 5);
        }
    }
    button->SetIcons(QIcon(QPixmap(16, 16)), QIcon());
    KepRect image, text;
    button->SetLayout(0);
    button->CalcLayout(c, image, text);
    EXPECT_EQ(image.left, INT32_MIN);  // one of the icons missing: no image
}

TEST_F(ButtonTest, DisabledTextIsEmbossed) {
    button->setEnabled(false);
    button->SetLayout(1);
    KepRecordingDC dc(80, 24);
    button->Render(dc);
    const auto texts = dc.CallsOf("DrawText");
    ASSERT_GE(texts.size(), 3u);  // measured, then highlight, then grey
    EXPECT_EQ(texts[texts.size() - 2].args[0] + 0, texts.back().args[0] + 1);
}

TEST_F(ButtonTest, FormButtonsAreReplacedInPlace) {
    QWidget form;
    auto* item = new QPushButton("Apply", &form);
    KepSetControlId(item, 7169);
    item->setGeometry(5, 6, 70, 22);
    std::vector<CKepButton*> buttons;
    KepSetupButtons(&form, buttons, {7169, 9999}, {0, 0}, INT32_MIN, INT32_MIN);
    ASSERT_NE(buttons[0], nullptr);
    EXPECT_EQ(buttons[1], nullptr);
    EXPECT_EQ(buttons[0]->GetText(), "Apply");
    EXPECT_EQ(buttons[0]->geometry(), QRect(5, 6, 70, 22));
    EXPECT_EQ(KepGetDlgItem(&form, 7169), buttons[0]);
}

TEST_F(ButtonTest, Pictures) {
    button->SetLayout(1);
    button->clearFocus();
    EXPECT_TRUE(MatchesGolden(button->PaintedFace(), "button", 24, 40));
    button->Create("Loop", BS_AUTOCHECKBOX, 32800);
    button->SetCheck(true);
    EXPECT_TRUE(MatchesGolden(button->PaintedFace(), "button_checked", 24, 40));
}

TEST(LightButton, PressesToggleAndPostEach) {
    NotifySink sink;
    auto* lamp = new CKepLightButton(&sink);
    KepSetControlId(lamp, 4300);
    lamp->setGeometry(0, 0, 18, 18);
    lamp->SetLook('M', 0x00C000, 0, true);
    sink.show();
    QTest::mouseClick(lamp, Qt::LeftButton);
    QTest::mouseClick(lamp, Qt::LeftButton);
    KepDeliverPosted();
    EXPECT_EQ(sink.commands, (Commands{{4300, 0}, {4300, 0}}));
    EXPECT_FALSE(lamp->IsLit());
    lamp->SetLit(true);
    EXPECT_TRUE(MatchesGolden(lamp->PaintedFace(), "lamp_lit", 24, 20));
    lamp->SetLit(false);
    lamp->setEnabled(false);
    EXPECT_TRUE(MatchesGolden(lamp->PaintedFace(), "lamp_disabled", 24, 20));
}

}  // namespace
