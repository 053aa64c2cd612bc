#include "framework/controls/KepButton.h"
#include "framework/controls/KepLightButton.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "ControlTestSupport.h"
#include "GoldenImage.h"
#include "TimersDue.h"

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
    EXPECT_TRUE(QTest::qWaitFor([&] {
        repeats += Clicks();
        return repeats >= 2;
    }, 30000)) << repeats;
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    Clicks();  // what was sent before the release
    // Three repeat periods: a repeat still running would have fired before this.
    ASSERT_TRUE(RunTimersDueWithin(60));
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

// A button outside the tab order (a bar's button) leaves the focus where it was when clicked;
// one in the tab order takes it.
TEST_F(ButtonTest, OnlyButtonsInTheTabOrderTakeTheFocusWhenClicked) {
    auto* field = new QLineEdit(&sink);
    field->setGeometry(100, 10, 80, 20);
    field->show();
    field->setFocus();
    button->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(field->hasFocus());
    button->setFocusPolicy(Qt::StrongFocus);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->hasFocus());
}

// The font the button is given (its dialog's interface font) is the one its text is written in.
TEST_F(ButtonTest, WritesItsTextInTheFontItIsGiven) {
    button->SetLayout(1);
    const QImage before = button->PaintedFace().copy();
    QFont big = button->font();
    big.setPixelSize(20);
    button->setFont(big);
    EXPECT_EQ(button->GetTextFont().height, -20);
    EXPECT_NE(button->PaintedFace(), before);
    KepLogFont small = button->GetTextFont();
    small.height = -8;
    button->SetTextFont(small);  // given in our own terms afterwards: that one holds
    EXPECT_EQ(button->GetTextFont().height, -8);
}

// Icons given without their disabled form show nothing, and the picture shown before goes at once.
TEST_F(ButtonTest, IconsWithoutTheirDisabledFormTakeThePictureAway) {
    button->SetLayout(0);
    button->clearFocus();
    const QImage empty = button->PaintedFace();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button->SetIcons(QIcon(red), QIcon(red));
    EXPECT_NE(button->PaintedFace(), empty);
    QApplication::processEvents();

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    button->installEventFilter(&counter);
    button->SetIcons(QIcon(red), QIcon());
    QApplication::processEvents();
    button->removeEventFilter(&counter);
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(button->PaintedFace(), empty);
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

// A font set on the lamp (as a page sets its font on every control) is the letter's font.
TEST(LightButton, TheLetterTakesTheFontSetOnTheLamp) {
    CKepLightButton lamp;
    lamp.resize(30, 30);
    lamp.SetLook('M', 0x00C000, 0, true);
    const QImage before = lamp.PaintedFace().copy();
    QFont given = lamp.font();
    given.setPixelSize(22);
    lamp.setFont(given);
    EXPECT_EQ(lamp.GetTextFont().height, -22);
    EXPECT_NE(lamp.PaintedFace(), before);
}

TEST(LightButton, ALetterTallerThanTheLampIsMadeSmallerToStayInside) {
    // A mixer's lamp on a narrow panel: 15 by 9 pixels, a pad of 13 by 7 inside its outline.
    CKepLightButton lamp;
    lamp.resize(15, 9);
    lamp.SetLook('M', 0x00C000, 0, false);
    for (const int32_t asked : {-16, 0, -5}) {
        KepLogFont font;
        font.height = asked;
        lamp.SetTextFont(font);
        KepRecordingDC dc(15, 9);
        lamp.Render(dc);
        const std::vector<KepDrawCall> letters = dc.CallsOf("DrawText");
        ASSERT_EQ(letters.size(), 3u) << "three passes";
        KepRecordingDC measure;
        measure.SelectFont(letters[2].font);
        const KepTextMetrics metrics = measure.GetTextMetrics();
        EXPECT_LE(metrics.tmAscent - metrics.tmInternalLeading, 7) << asked;
        EXPECT_LE(measure.GetTextExtent("M").cx, 13) << asked;
        if (asked == -5) {
            EXPECT_EQ(letters[2].font.height, -5) << "a letter that fits keeps its size";
        }
    }
}

}  // namespace

namespace {

// An icon provider with a 16-pixel image and, when it has one, a 32-pixel image of another
// pattern, so that a picture shows which one it came from. Notes the sizes it is asked for.
class SizedIcons : public KepIconProvider {
public:
    explicit SizedIcons(bool hasLarge) : hasLarge_(hasLarge) {}
    std::vector<QSize> rendered;
    int drawn = 0;

    static QImage Pattern(int side) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixel(x, y, ((x + y) % 2 == 0) ? qRgb(200, 30, 30) : qRgb(20, 20, 180 + side));
        return image;
    }
    bool DrawIcon(KepDC& dc, uint32_t, const KepRect& rect, int, int) override {
        ++drawn;
        const KepBitmap small = Bitmap(16);
        dc.AlphaBlend(KepRect{rect.left, rect.top, rect.left + 16, rect.top + 16}, small, KepRect{0, 0, 16, 16});
        return true;
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override {
        width = height = 16;
    }
    bool RenderIcon(uint32_t, int32_t width, int32_t height, int, KepBitmap& bitmap) override {
        rendered.emplace_back(width, height);
        bitmap = Bitmap(hasLarge_ && width >= 32 && height >= 32 ? 32 : 16);
        return true;
    }

private:
    static KepBitmap Bitmap(int side) {
        const QImage image = Pattern(side);
        KepBitmap bitmap(side, side, 0);
        for (int y = 0; y < side; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), side,
                        bitmap.Bits() + static_cast<ptrdiff_t>(y) * side);
        return bitmap;
    }
    bool hasLarge_;
};

// The button as it would be painted on a screen of that pixel ratio, in device pixels.
QImage RenderAt(CKepButton& button, qreal ratio) {
    QImage picture((QSizeF(button.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        button.render(&painter);
    }
    picture.setDevicePixelRatio(1.0);
    return picture;
}

// An image-only Snap button (16-point image 9517) drawn with these icons at that pixel ratio.
QImage RenderSnapButton(KepIconProvider& icons, qreal ratio) {
    CKepCtrl::SetGlobals(nullptr, &icons);
    CKepButton button;
    button.Create("Snap", BS_PUSHBUTTON, 1);
    button.SetImage(9517, 16, 16);
    button.SetLayout(0);
    button.resize(26, 24);
    const QImage picture = RenderAt(button, ratio);
    CKepCtrl::SetGlobals(nullptr, nullptr);
    return picture;
}

TEST(ButtonImages, OnDoubleDensityScreensTheImageComesFromTheLargerPictureOrIsScaledSmoothly) {
    const struct {
        bool hasLarge;
        QImage expected;  // the image's 32 device pixels
    } cases[] = {
        {true, SizedIcons::Pattern(32)},
        {false, SizedIcons::Pattern(16).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
    };
    for (const auto& c : cases) {
        SizedIcons icons(c.hasLarge);
        const QImage doubled = RenderSnapButton(icons, 2.0);
        ASSERT_EQ(icons.rendered, std::vector<QSize>{QSize(32, 32)}) << c.hasLarge;
        EXPECT_EQ(icons.drawn, 0) << "the doubled 16-pixel image drew as well";
        // The image is centred in the face: 16 points from (5, 4), or 32 pixels from (10, 8).
        EXPECT_EQ(doubled.copy(10, 8, 32, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  c.expected.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << c.hasLarge;
    }
}

TEST(ButtonImages, AtNormalDensityTheImageIsDrawnAsBefore) {
    SizedIcons icons(true);
    const QImage plain = RenderSnapButton(icons, 1.0);
    EXPECT_TRUE(icons.rendered.empty());
    EXPECT_EQ(icons.drawn, 1);
    EXPECT_EQ(plain.copy(5, 4, 16, 16).convertToFormat(QImage::Format_ARGB32_Premultiplied),
              SizedIcons::Pattern(16));
}

// An icon provider whose only picture is 32 pixels square, in four coloured quarters, so that a
// picture shows whether all of it was drawn. Draws it at its own size, as the icon manager does.
class QuarteredIcons : public KepIconProvider {
public:
    static constexpr QRgb kQuarters[4] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220), qRgb(230, 200, 0)};
    int drawn = 0;

    bool DrawIcon(KepDC& dc, uint32_t, const KepRect& rect, int, int) override {
        ++drawn;
        const KepBitmap picture = Picture();
        const int32_t x = rect.left + (rect.Width() - 32) / 2;
        const int32_t y = rect.top + (rect.Height() - 32) / 2;
        dc.AlphaBlend(KepRect{x, y, x + 32, y + 32}, picture, KepRect{0, 0, 32, 32});
        return true;
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t, int32_t) const override {
        width = height = 32;
    }
    bool RenderIcon(uint32_t, int32_t, int32_t, int, KepBitmap& bitmap) override {
        bitmap = Picture();
        return true;
    }

private:
    static KepBitmap Picture() {
        KepBitmap bitmap(32, 32, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                bitmap.Bits()[y * 32 + x] = kQuarters[(y < 16 ? 0 : 2) + (x < 16 ? 0 : 1)] | 0xFF000000u;
        return bitmap;
    }
};

TEST(ButtonImages, APictureLargerThanItsButtonIsScaledDownWholeWithItsAspectKept) {
    QuarteredIcons icons;
    CKepCtrl::SetGlobals(nullptr, &icons);
    CKepButton button;
    button.Create("", BS_PUSHBUTTON, 300);
    button.SetImage(9478, 32, 32);
    button.resize(26, 20);
    // The content inside the raised face is 18 by 12: the square picture becomes 12 by 12, centred.
    KepRect image;
    KepRect text;
    button.CalcLayout(KepRect{4, 4, 22, 16}, image, text);
    EXPECT_EQ(image, (KepRect{7, 4, 19, 16}));
    for (const qreal ratio : {1.0, 2.0}) {
        icons.drawn = 0;
        const QImage picture = RenderAt(button, ratio).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(icons.drawn, 0) << "drawn at its own size, cut by the button, at " << ratio;
        // Every quarter shows, each in its own corner of the image rectangle.
        const int left = int(image.left * ratio) + 1, right = int(image.right * ratio) - 2;
        const int top = int(image.top * ratio) + 1, bottom = int(image.bottom * ratio) - 2;
        const QPoint corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(picture.pixel(corners[q]), QuarteredIcons::kQuarters[q]) << "quarter " << q << " at " << ratio;
    }
    // A picture that fits is drawn as it is.
    button.resize(60, 55);
    button.CalcLayout(KepRect{4, 4, 56, 51}, image, text);
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.Height(), 32);
    CKepCtrl::SetGlobals(nullptr, nullptr);
}

TEST(ButtonChecks, TheDialogsCheckCallsReachDrawnButtons) {
    KepDialogWnd dialog(0);
    auto* button = new CKepButton(&dialog);
    button->Create("Snap", BS_CHECKBOX, 11394);
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11394));
    dialog.CheckDlgButton(11394, true);
    EXPECT_TRUE(button->GetCheck());
    EXPECT_TRUE(dialog.IsDlgButtonChecked(11394));
    button->SetCheck(false);
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11394));
}

}  // namespace

namespace {

TEST(ButtonChecks, AToggleFormButtonLooksPressedWhileCheckedAndAPlainOneNever) {
    KepDialogWnd dialog(0);
    dialog.resize(200, 80);
    auto* toggle = new QPushButton("Play All", &dialog);
    toggle->setCheckable(true);
    KepSetControlId(toggle, 11514);
    auto* plain = new QPushButton("Stop", &dialog);
    KepSetControlId(plain, 11406);
    std::vector<CKepButton*> buttons;
    KepSetupButtons(&dialog, buttons, {11514, 11406}, {0, 0}, INT32_MIN, INT32_MIN);
    ASSERT_NE(buttons[0], nullptr);
    ASSERT_NE(buttons[1], nullptr);
    for (CKepButton* button : buttons) {
        button->setGeometry(0, 0, 80, 24);
        button->SetLayout(1);
    }

    const QImage toggleUp = buttons[0]->PaintedFace();
    dialog.CheckDlgButton(11514, true);
    EXPECT_NE(buttons[0]->PaintedFace(), toggleUp);
    dialog.CheckDlgButton(11514, false);
    EXPECT_EQ(buttons[0]->PaintedFace(), toggleUp);

    const QImage plainUp = buttons[1]->PaintedFace();
    dialog.CheckDlgButton(11406, true);
    EXPECT_EQ(buttons[1]->PaintedFace(), plainUp);

    // The owner presses and releases it: a click only reports.
    dialog.show();
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(buttons[0]->GetCheck());
    EXPECT_EQ(dialog.GetDlgItemText(11514), "Play All");
}

}  // namespace

namespace {

// A push button with the focus looks the dialog's default, as Enter presses it; the dialog's
// default looks plain meanwhile and takes the look back when the focus moves on or the
// dialog closes.
TEST(ButtonDefaultLook, TheFocusedPushButtonBorrowsTheDefaultLook) {
    KepDialogWnd dialog(0);
    dialog.resize(300, 80);
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(10, 10, 80, 24);
    auto* play = new CKepButton(&dialog);
    play->Create("Play", BS_PUSHBUTTON, 32800);
    play->setGeometry(100, 10, 80, 24);
    play->setFocusPolicy(Qt::StrongFocus);
    play->SetLayout(1);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(200, 10, 80, 24);
    ok->setDefault(true);
    QWidget::setTabOrder(field, play);
    QWidget::setTabOrder(play, ok);
    const QImage plain = play->PaintedFace();
    bool closedWithDefault = false;
    QTimer::singleShot(0, [&] {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(play->hasFocus());
        EXPECT_FALSE(ok->isDefault());
        EXPECT_NE(play->PaintedFace(), plain);
        QTest::keyClick(play, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(play->PaintedFace(), plain);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(ok->isDefault());
        dialog.EndDialog(IDCANCEL);
        closedWithDefault = ok->isDefault();
    });
    dialog.exec();
    EXPECT_TRUE(closedWithDefault);
}

}  // namespace
