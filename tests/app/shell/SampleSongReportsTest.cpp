// Every report of every sample song the installation ships, asked for as the user does
// (File > Print Preview, a sheet chosen, OK): the preview shows pages and the same report
// prints to a PDF file, without a failed check.
#include "tests/app/shell/CommandSweepHarness.h"
#include "tests/app/shell/SongViewHarness.h"

#include "app/product/ConfigManager.h"

#include "framework/app/KepAppPrinter.h"
#include "framework/preview/KepPreviewWindow.h"
#include "framework/preview/KepPrintPages.h"
#include "framework/reports/KepReportManager.h"
#include "framework/settings/KepPageSettings.h"
#include "music/printpages/RynReportModeDlg.h"
#include "tests/support/AssertCapture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using songview::SongViewTest;

constexpr int kCmdPrintPreview = 57609;

struct Report {
    int row;
    const char* name;
};
// The rows of the report dialog for a song.
constexpr Report kReports[] = {{0, "Staff Sheet"}, {1, "Lyric Sheet"}, {2, "Chord Sheet"}};

using commandsweep::SampleSongs;

class SampleSongReportsTest : public SongViewTest {
protected:
    // Previews the report of that row; while the preview is open the same report is also
    // printed into the PDF file. Answers the pages the preview showed and the pages printed.
    std::pair<int, int> PreviewAndPrint(int row, const QString& pdf)
    {
        int shown = -1;
        int printed = -1;
        bool done = false;
        std::function<void()> drive = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* mode = dynamic_cast<CRynReportModeDlg*>(modal)) {
                qobject_cast<QListWidget*>(mode->GetDlgItem(7296))->setCurrentRow(row);
                qobject_cast<QPushButton*>(mode->GetDlgItem(1))->click();
            } else if (auto* preview = dynamic_cast<CKepPreviewWindow*>(modal)) {
                shown = preview->View().GetPageCount();
                CKepReportManager& reports = *app_->GetReportManager();
                // The paper of the preview, the program's printer set-up.
                QPrinter printer(QPrinter::HighResolution);
                CKepAppPrinter::ApplyTo(app_->GetPrinter().GetDevMode(), printer);
                if (const CKepPageSettings* page = app_->GetConfigManager()->GetPageSettings(reports.GetActiveReportType()))
                    printer.setPageOrientation(page->IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printed = KepPrintPages(
                    printer, [&](KepDC& dc, const KepPrinterMetrics& metrics) { return reports.Paginate(dc, metrics); },
                    [&](KepDC& dc, int page) { reports.DrawPage(dc, page); });
                preview->Command(CKepPreviewWindow::kCmdClose);
                done = true;
                return;
            } else if (modal != nullptr) {
                ADD_FAILURE() << "unexpected window: " << modal->windowTitle().toStdString();
                modal->close();
                done = true;
                return;
            }
            if (!done)
                QTimer::singleShot(20, drive);
        };
        QTimer::singleShot(0, drive);
        Command(kCmdPrintPreview);
        done = true;
        return {shown, printed};
    }
};

TEST_F(SampleSongReportsTest, EveryReportOfEverySampleSongPreviewsAndPrintsToPdf)
{
    const std::vector<std::string> songs = SampleSongs();
    ASSERT_GE(songs.size(), 10u) << "the sample songs are written by the build into " << KES_SONGS_DIR;
    Start();
    app_->GetConfigManager()->SetHiddenItem(108, 0);
    AssertCapture faults;
    for (const std::string& song : songs) {
        app_->dialogPath = song;
        ASSERT_TRUE(Command(kKepCmdFileOpen));
        ASSERT_EQ(Song().GetPath(), song);
        KepDeliverPosted();
        for (const Report& report : kReports) {
            SCOPED_TRACE(std::filesystem::path(song).filename().string() + ": " + report.name);
            const QString pdf = QString::fromStdString(Path("report.pdf"));
            QFile::remove(pdf);
            const auto [shown, printed] = PreviewAndPrint(report.row, pdf);
            EXPECT_GE(shown, 1);
            EXPECT_EQ(printed, shown);
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
            EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
            faults.Clear();
            EXPECT_EQ(app_->GetReportManager()->GetActiveReportType(), 0);
        }
    }
}

} // namespace
