/*
 * Draws through the painter-backed device context and reads the pixels back, pinning the GDI rules
 * on which pixels a call covers. The fixture gives its tests a white 40 x 30 bitmap with a context
 * on it, and Row and Column turn one line of that bitmap into text so that an expected shape can
 * be read off the string. The last tests work on a QImage instead, once through a context of its
 * own and then through a painter that is lent out and must come back with its clip and composition
 * mode unchanged.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/gdi/KepGraphics.h"
#include "platform/gdi/KepPainterDC.h"

namespace {

// Red sits in the low byte and blue in the high one, the reverse of Qt's qRgb order.
constexpr KepColor kWhite = 0xFFFFFF;
constexpr KepColor kRed = 0x0000FF;
constexpr KepColor kBlue = 0xFF0000;
constexpr KepColor kGreen = 0x00FF00;

class PainterDCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the first bitmap and context; the tests without this fixture make the same
        // call first.
        KepEnsureGraphics();
        bitmap_.Create(40, 30, kWhite);
        dc_ = KepCreateBitmapDC(bitmap_);
    }
    // The columns of one row that have the colour, as a string of '#' and '.'.
    std::string Row(int y, KepColor color) const {
        std::string row;
        for (int x = 0; x < bitmap_.Width(); ++x) row += bitmap_.GetPixel(x, y) == color ? '#' : '.';
        return row;
    }
    std::string Column(int x, KepColor color) const {
        std::string column;
        for (int y = 0; y < bitmap_.Height(); ++y) column += bitmap_.GetPixel(x, y) == color ? '#' : '.';
        return column;
    }
    // Declared before the context that draws on it, so it is destroyed after that context.
    KepBitmap bitmap_;
    std::unique_ptr<KepDC> dc_;
};

TEST_F(PainterDCTest, RectanglesExcludeTheirRightAndBottomEdges) {
    dc_->FillSolidRect({2, 3, 6, 5}, kRed);
    EXPECT_EQ(Row(3, kRed).substr(0, 8), "..####..");
    EXPECT_EQ(Row(4, kRed).substr(0, 8), "..####..");
    EXPECT_EQ(Row(5, kRed).substr(0, 8), "........");
    EXPECT_EQ(dc_->GetBkColor(), kRed) << "the fill leaves its colour as the background colour";
}

TEST_F(PainterDCTest, LinesExcludeTheirEndPointInEveryDirection) {
    dc_->SelectPen({PS_SOLID, 1, kRed});
    dc_->MoveTo(2, 1);
    dc_->LineTo(6, 1);
    dc_->MoveTo(6, 2);
    // Drawn leftwards, the line leaves out column 2, its end, and keeps column 6, its start: the
    // pixels are not those of the same line drawn rightwards.
    dc_->LineTo(2, 2);
    dc_->MoveTo(1, 4);
    dc_->LineTo(1, 8);
    EXPECT_EQ(Row(1, kRed).substr(0, 8), "..####..");
    EXPECT_EQ(Row(2, kRed).substr(0, 8), "...####.");
    EXPECT_EQ(Column(1, kRed).substr(0, 10), "....####..");
    EXPECT_EQ(dc_->GetCurrentPosition(), (KepPoint{1, 8}));
}

// A wide pen leaves its dot where a stroke has no length on the device: the dot leaders of a
// printed table of contents, seen at the print preview's scale, keep every dot.
TEST_F(PainterDCTest, AWidePenMarksAStrokeShorterThanAPixel) {
    dc_->SelectPen({PS_SOLID, 6, kRed});
    dc_->SetMapMode(MM_ANISOTROPIC);
    dc_->SetWindowExt(240, 180);
    dc_->SetViewportExt(40, 30);
    // Six logical units make one pixel, so a stroke of one unit has no length on the device. The
    // step of 36 puts a dot on columns 0, 6, 12 and so on to 36, and y = 60 falls on row 10.
    for (int x = 0; x < 240; x += 36) {
        dc_->MoveTo(x, 60);
        dc_->LineTo(x + 1, 60);
    }
    EXPECT_EQ(Row(10, kRed).substr(0, 38), "#.....#.....#.....#.....#.....#.....#.");
    dc_->SetMapMode(MM_TEXT);
    dc_->SelectPen({PS_SOLID, 1, kBlue});
    dc_->MoveTo(5, 20);
    dc_->LineTo(5, 20);
    EXPECT_EQ(Row(20, kBlue).substr(0, 8), "........") << "a thin pen draws nothing for no length";
}

// A frame edge a few printer units thick is narrower than a pixel at the print preview's scale;
// it still shows, as it prints, wherever both of its edges round to the same pixel.
TEST_F(PainterDCTest, AFillThinnerThanAPixelStillCoversOne) {
    dc_->SetMapMode(MM_ANISOTROPIC);
    dc_->SetWindowExt(240, 180);
    dc_->SetViewportExt(40, 30);
    // The edges 64 and 67 lie at 10.67 and 11.17 pixels and both round to 11, so the plain
    // half-open rule would leave nothing to paint. Across, 6 to 120 gives columns 1 to 19.
    dc_->FillSolidRect({6, 64, 120, 67}, kRed);
    // The same thinness turned upright: column 11, rows 15 to 24. The lone mark at row 11 of that
    // column comes from the fill above.
    dc_->FillSolidRect({64, 90, 67, 150}, kRed);
    dc_->FillRect({150, 64, 204, 67}, KepBrush{BS_SOLID, kBlue});
    dc_->FillSolidRect({6, 120, 120, 120}, kGreen);
    EXPECT_EQ(Row(11, kRed).substr(0, 22), ".###################..");
    EXPECT_EQ(Column(11, kRed).substr(0, 27), "...........#...##########..");
    EXPECT_EQ(Row(11, kBlue).substr(24, 12), ".#########..") << "a brush fill keeps its pixel too";
    EXPECT_EQ(Row(20, kGreen), std::string(40, '.')) << "an empty rectangle stays empty";
}

TEST_F(PainterDCTest, RectangleOutlinesWithThePenAndFillsInsideWithTheBrush) {
    dc_->SelectPen({PS_SOLID, 1, kRed});
    dc_->SelectBrush(KepBrush::Solid(kBlue));
    // The outline lies inside the half-open rectangle, on columns 1 and 5 and rows 1 and 4; the
    // brush gets columns 2 to 4.
    dc_->Rectangle({1, 1, 6, 5});
    EXPECT_EQ(Row(1, kRed).substr(0, 8), ".#####..");
    EXPECT_EQ(Row(2, kRed).substr(0, 8), ".#...#..");
    EXPECT_EQ(Row(2, kBlue).substr(0, 8), "..###...");
    EXPECT_EQ(Row(4, kRed).substr(0, 8), ".#####..");
    EXPECT_EQ(Row(5, kRed).substr(0, 8), "........");
}

TEST_F(PainterDCTest, RectangleWithoutPenIsOnePixelSmaller) {
    dc_->SelectPen({PS_NULL, 1, 0});
    dc_->SelectBrush(KepBrush::Solid(kBlue));
    // With a null pen the fill stops short of where the right and bottom outline would lie:
    // columns 1 to 4 and rows 1 to 3, where a one-unit pen would reach column 5 and row 4.
    dc_->Rectangle({1, 1, 6, 5});
    EXPECT_EQ(Row(1, kBlue).substr(0, 8), ".####...");
    EXPECT_EQ(Column(1, kBlue).substr(0, 8), ".###....");
}

TEST_F(PainterDCTest, Draw3dRectGivesTheCornersOfTheSecondColourToIt) {
    // The first colour takes the top and left edges, the second the right and bottom. The top
    // right and bottom left pixels belong to both, and the second colour gets them.
    dc_->Draw3dRect({0, 0, 5, 4}, kRed, kBlue);
    EXPECT_EQ(Row(0, kRed).substr(0, 6), "####..");
    EXPECT_EQ(Row(0, kBlue).substr(0, 6), "....#.");
    EXPECT_EQ(Row(3, kBlue).substr(0, 6), "#####.");
    EXPECT_EQ(Column(0, kRed).substr(0, 5), "###..");
}

TEST_F(PainterDCTest, XorPenDrawnTwiceRestoresThePixels) {
    dc_->FillSolidRect({0, 0, 40, 30}, kGreen);
    // The pen is combined with what is there: white 0xFFFFFF xor green 0x00FF00 gives 0xFF00FF,
    // and a second pass with the same pen gives green again.
    dc_->SetROP2(R2_XORPEN);
    dc_->SelectPen({PS_SOLID, 1, kWhite});
    for (int pass = 0; pass < 2; ++pass) {
        dc_->MoveTo(0, 5);
        dc_->LineTo(10, 5);
        if (pass == 0) {
            EXPECT_EQ(bitmap_.GetPixel(3, 5), 0xFF00FFu);
        }
    }
    EXPECT_EQ(bitmap_.GetPixel(3, 5), kGreen);
}

TEST_F(PainterDCTest, ClipAndViewportOriginApplyAndRestoreDCUndoesThem) {
    int saved = dc_->SaveDC();
    dc_->SetViewportOrg(10, 10);
    // The clip is given in logical units, so the moved origin shifts it too, to device columns and
    // rows 10 to 12.
    dc_->IntersectClipRect({0, 0, 3, 3});
    dc_->FillSolidRect({0, 0, 20, 20}, kRed);
    EXPECT_EQ(Row(10, kRed).substr(8, 8), "..###...");
    EXPECT_EQ(Row(13, kRed).substr(8, 8), "........");
    ASSERT_TRUE(dc_->RestoreDC(saved));
    EXPECT_FALSE(dc_->HasClip());
    // Lands at the bitmap's corner only if the restore brought back the origin as well as the
    // clip.
    dc_->FillSolidRect({0, 0, 2, 1}, kBlue);
    EXPECT_EQ(bitmap_.GetPixel(0, 0), kBlue);
}

TEST_F(PainterDCTest, ExcludedClipRectStaysUntouched) {
    dc_->ExcludeClipRect({2, 0, 4, 30});
    dc_->FillSolidRect({0, 0, 6, 1}, kRed);
    EXPECT_EQ(Row(0, kRed).substr(0, 8), "##..##..");
}

TEST_F(PainterDCTest, PathWithInnerFigureLeavesAHole) {
    dc_->SelectPen({PS_NULL, 1, 0});
    dc_->SelectBrush(KepBrush::Solid(kRed));
    ASSERT_TRUE(dc_->BeginPath());
    KepPoint outer[] = {{20, 0}, {20, 20}, {0, 20}};
    KepPoint inner[] = {{5, 15}, {15, 15}, {15, 5}};
    dc_->MoveTo(0, 0);
    dc_->PolylineTo(outer, 3);
    // A MoveTo inside the path starts a second figure. The inner square runs opposite to the outer
    // one, so it is a hole under the alternate and the winding fill rule alike.
    dc_->MoveTo(5, 5);
    dc_->PolylineTo(inner, 3);
    ASSERT_TRUE(dc_->EndPath());
    ASSERT_TRUE(dc_->StrokeAndFillPath());
    EXPECT_EQ(bitmap_.GetPixel(2, 10), kRed);
    EXPECT_EQ(bitmap_.GetPixel(10, 10), kWhite);
    EXPECT_FALSE(dc_->FillPath()) << "a path is drawn once";
}

TEST_F(PainterDCTest, BitBltCopiesPixelsBetweenContexts) {
    KepBitmap source(4, 4, kBlue);
    source.SetPixel(1, 1, kRed);
    dc_->BitBlt(10, 10, 4, 4, source, 0, 0);
    EXPECT_EQ(bitmap_.GetPixel(11, 11), kRed);
    EXPECT_EQ(bitmap_.GetPixel(13, 13), kBlue);
    EXPECT_EQ(bitmap_.GetPixel(14, 14), kWhite);

    KepBitmap copy(5, 5, kWhite);
    auto copyDc = KepCreateBitmapDC(copy);
    // The source here is the bitmap the first blit drew on: its (11, 11) is the red pixel and its
    // (12, 12) a blue one. Pixel (2, 2) lies just beyond the 2 x 2 block and stays white.
    copyDc->BitBlt(0, 0, 2, 2, *dc_, 11, 11);
    EXPECT_EQ(copy.GetPixel(0, 0), kRed);
    EXPECT_EQ(copy.GetPixel(1, 1), kBlue);
    EXPECT_EQ(copy.GetPixel(2, 2), kWhite);
}

TEST_F(PainterDCTest, TransparentBltSkipsTheKeyColour) {
    KepBitmap source(2, 1, kGreen);
    source.SetPixel(1, 0, kRed);
    dc_->TransparentBlt({0, 0, 2, 1}, source, {0, 0, 2, 1}, kGreen);
    EXPECT_EQ(bitmap_.GetPixel(0, 0), kWhite);
    EXPECT_EQ(bitmap_.GetPixel(1, 0), kRed);
}

TEST_F(PainterDCTest, TextIsPlainTextInWindows1252) {
    // A negative height asks for the size of the letters without the internal leading, so the full
    // line height measured below may exceed 12 but not fall under it.
    dc_->SelectFont(KepLogFont{-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, "DejaVu Sans"});
    KepSize plain = dc_->GetTextExtent("bold");
    KepSize markup = dc_->GetTextExtent("<b>bold</b>");
    EXPECT_GT(markup.cx, plain.cx) << "markup characters are measured as text";
    // 0xE9 is e acute in Windows-1252; as a lone UTF-8 byte it would be no character.
    EXPECT_GT(dc_->GetTextExtent("\xE9").cx, 0);
    KepTextMetrics metrics = dc_->GetTextMetrics();
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GE(metrics.tmHeight, 12);

    dc_->SetTextColor(kRed);
    dc_->SetBkMode(TRANSPARENT);
    KepRect box{0, 0, 40, 30};
    dc_->DrawText("<i>x</i>", box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // Smoothed edges blend red into white, so the count takes strongly red pixels instead of exact
    // matches.
    int redPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (KepRed(bitmap_.GetPixel(x, y)) > 200 && KepGreen(bitmap_.GetPixel(x, y)) < 100) ++redPixels;
    EXPECT_GT(redPixels, 10);
}

TEST_F(PainterDCTest, NarrowerFontWidthsMeasureNarrower) {
    KepLogFont font{-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, "DejaVu Sans"};
    dc_->SelectFont(font);
    int natural = dc_->GetTextMetrics().tmAveCharWidth;
    int wide = dc_->GetTextExtent("Measure").cx;
    // A width of 0 let the font keep its natural proportions; half the average width asks for
    // condensed letters. The test wants less than three quarters of the old extent, which leaves
    // room for rounding.
    font.width = natural / 2;
    dc_->SelectFont(font);
    EXPECT_LT(dc_->GetTextExtent("Measure").cx, wide * 3 / 4);
}

TEST_F(PainterDCTest, MissingFaceFallsBackToAnInstalledFont) {
    // Makes sure the face really is absent; otherwise the measurement below would prove nothing
    // about the fallback.
    EXPECT_FALSE(KepIsFaceInstalled("No Such Face At All"));
    EXPECT_FALSE(KepSystemUiFace().empty());
    dc_->SelectFont(KepLogFont{-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, "No Such Face At All"});
    EXPECT_GT(dc_->GetTextExtent("abc").cx, 0);
}

TEST(PainterDCImageTest, DrawsOnAQImageAndReadsItsPixels) {
    KepEnsureGraphics();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the context before the image itself is read.
        KepPainterDC dc(image);
        dc.FillSolidRect({1, 1, 3, 3}, kRed);
        EXPECT_EQ(dc.GetPixel(1, 1), kRed);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 20);
        KepBitmap read = dc.ReadPixels({0, 0, 4, 4});
        EXPECT_EQ(read.GetPixel(2, 2), kRed);
        EXPECT_EQ(read.GetPixel(3, 3), kWhite);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
}

// A context lent a widget's painter for one piece of a picture hands it back as it found it:
// a clip it set and restored, or one it was left holding, does not cut off what is drawn next.
TEST(PainterDCImageTest, ABorrowedPainterGetsItsClipAndModeBack) {
    KepEnsureGraphics();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        // First loan: the clip is set and restored in balance, so the painter must not be left
        // with clipping switched on by the restore.
        KepPainterDC dc(painter);
        const int saved = dc.SaveDC();
        dc.IntersectClipRect({0, 0, 5, 5});
        dc.Rectangle({0, 0, 20, 10});
        dc.RestoreDC(saved);
    }
    {
        // Second loan: the context goes out of scope with its clip and XOR mode still set, so its
        // destruction has to put the painter right.
        KepPainterDC dc(painter);
        dc.IntersectClipRect({0, 0, 5, 5});
        dc.SetROP2(R2_XORPEN);
        dc.Rectangle({0, 0, 3, 3});
    }
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    // Lies wholly outside the 5 x 5 clip of both loans, so a clip left behind would swallow it.
    painter.fillRect(QRect(10, 6, 4, 4), Qt::blue);
    painter.end();
    EXPECT_EQ(image.pixel(12, 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(8, 8), qRgb(255, 255, 255));

    // A clip the painter had before it was lent stays.
    image.fill(Qt::white);
    painter.begin(&image);
    painter.setClipRect(QRect(0, 0, 10, 10));
    {
        KepPainterDC dc(painter);
        // Narrows the painter's own 10 x 10 clip for the loan. Afterwards (8, 8) must take blue,
        // showing the narrowing is gone, and (15, 8) must stay white, showing the painter's clip
        // is still there.
        dc.IntersectClipRect({0, 0, 2, 2});
        dc.Rectangle({0, 0, 20, 10});
    }
    painter.fillRect(QRect(0, 0, 20, 10), Qt::blue);
    painter.end();
    EXPECT_EQ(image.pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(15, 8), qRgb(255, 255, 255));
}

}  // namespace
