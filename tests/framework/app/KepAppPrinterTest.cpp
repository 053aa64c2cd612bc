/*
 * Checks how the printer settings travel: into CKepAppPrinter and out as single values, onto a
 * QPrinter and back, and into the page setup dialog. The mask in KepDevMode::fields decides which
 * values count, so most checks pair a value with the presence or absence of its bit.
 */
#include "framework/app/KepAppPrinter.h"

#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(KepAppPrinterTest, PaperSettingsAnswerOnlyTheFieldsThatAreSet)
{
    CKepAppPrinter printer;
    KepDevMode mode;
    mode.fields = KepDevMode::kOrientation | KepDevMode::kPaperSize | KepDevMode::kPaperWidth;
    mode.orientation = 2;
    mode.paperSize = 9;
    // The source and the length are given values but no bit in fields, so both must be answered as
    // 0 below.
    mode.defaultSource = 7;
    mode.paperLength = 2970;
    mode.paperWidth = 2100;
    printer.SetDevMode(mode);
    // Starting from -1 shows that an unset field is really written as 0 and not just left alone.
    int16_t orientation = -1;
    int16_t size = -1;
    int16_t bin = -1;
    int16_t length = -1;
    int16_t width = -1;
    printer.GetPaperSettings(orientation, size, bin, length, width);
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(bin, 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(width, 2100);
    EXPECT_TRUE(printer.IsLandscape());
    printer.SetPrintOrientation(false);
    EXPECT_FALSE(printer.IsLandscape());
    // An orientation field that is not marked as set is no landscape.
    mode.fields = 0;
    printer.SetDevMode(mode);
    EXPECT_FALSE(printer.IsLandscape());
    // The mask was just cleared, so this passes only if SetPrintOrientation marks the orientation
    // field as well as storing the value.
    printer.SetPrintOrientation(true);
    EXPECT_TRUE(printer.IsLandscape());
}

TEST(KepAppPrinterTest, SettingsGoToAPrinterAndBack)
{
    KepDevMode mode;
    mode.fields = KepDevMode::kOrientation | KepDevMode::kPaperSize;
    mode.orientation = 2;
    mode.paperSize = 1;
    QPrinter letter;
    CKepAppPrinter::ApplyTo(mode, letter);
    const KepDevMode back = CKepAppPrinter::FromPrinter(letter);
    EXPECT_EQ(back.orientation, 2);
    EXPECT_EQ(back.paperSize, 1);
    // A standard paper size comes back by its number alone, without the length and width bits.
    EXPECT_EQ(back.fields & (KepDevMode::kPaperLength | KepDevMode::kPaperWidth), 0u);

    mode.fields = KepDevMode::kPaperLength | KepDevMode::kPaperWidth;
    mode.paperLength = 1500;
    mode.paperWidth = 1000;
    QPrinter custom;
    CKepAppPrinter::ApplyTo(mode, custom);
    const KepDevMode user = CKepAppPrinter::FromPrinter(custom);
    // Measures that match no standard size come back as paper size 256, with the length and width
    // kept.
    EXPECT_EQ(user.paperSize, 256);
    EXPECT_EQ(user.paperLength, 1500);
    EXPECT_EQ(user.paperWidth, 1000);
}

TEST(KepAppPrinterTest, PrinterSetupOpensInTheInterfaceFont)
{
    // The face name is static and outlives this test, so it is saved here and put back at the end.
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    QFont shown;
    QFont wanted;
    {
        CVrxApp app("Kestrova Test");
        app.CreateUiFonts({"DejaVu Serif"});
        wanted = VrxGetAppFont(false, false);
        // Queued first because ShowPrintSetup blocks in the modal dialog; the timer fires in that
        // dialog's event loop, copies its font and rejects it, hence the false result.
        QTimer::singleShot(0, [&shown] {
            if (auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->font();
                dialog->reject();
            }
        });
        CKepAppPrinter printer;
        EXPECT_FALSE(printer.ShowPrintSetup(nullptr));
    }
    CVrxApp::SetUiFaceName(savedFace.c_str());
    EXPECT_EQ(shown.family().toStdString(), wanted.family().toStdString());
    EXPECT_DOUBLE_EQ(shown.pointSizeF(), 8.5);
}

} // namespace
