/*
 * Drives the modal folder browser from inside its own event loop. Each test queues a zero-delay
 * timer before the blocking VrxBrowseForFolder call; the timer's lambda then finds the dialog,
 * reads its path line, selects the one subfolder and accepts. What it saw comes back through
 * locals captured by reference, which are checked once the call has returned. The string buffer
 * carries the start folder in and the picked folder out.
 */
#include "platform/ui/VrxShellUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Looks the label up by its object name and gives null when the dialog or the label is absent, so
// callers test the result and otherwise leave their captured text empty.
QLabel* BrowserPathLine(QFileDialog* dialog) {
    return dialog != nullptr ? dialog->findChild<QLabel*>("14146") : nullptr;
}

TEST(FolderBrowser, ShowsTheFullPathOfTheSelectedFolderAndAnswersThePick) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("Songs/Old"));
    const QString start = QDir::toNativeSeparators(root.path() + "/Songs");
    const QString old = QDir::toNativeSeparators(root.path() + "/Songs/Old");

    QString shownAtStart;
    QString shownAfterSelecting;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        if (QLabel* line = BrowserPathLine(dialog))
            shownAtStart = line->text();
        // A click on the one folder inside, once the folder's list has come in.
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        // The list fills asynchronously, so row 0 exists only after this wait has let events run;
        // Old is the sole entry, hence a count of 1.
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 1; }));
        view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
        if (QLabel* line = BrowserPathLine(dialog))
            shownAfterSelecting = line->text();
        // QFileDialog declares accept as protected; going through the QDialog base makes it
        // callable, and virtual dispatch still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string buffer = start.toStdString();
    EXPECT_TRUE(VrxBrowseForFolder(buffer, 260, "Pick the export folder", nullptr));
    EXPECT_EQ(caption.toStdString(), "Pick the export folder");
    EXPECT_EQ(shownAtStart.toStdString(), start.toStdString());
    EXPECT_EQ(shownAfterSelecting.toStdString(), old.toStdString());
    EXPECT_EQ(buffer, old.toStdString());
}

// A folder named with accented letters is started at and answered as the file system spells it
// (UTF-8), so the program finds it again.
TEST(FolderBrowser, AnAccentedFolderIsAnsweredAsTheFileSystemSpellsIt) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // C3 A9 is the UTF-8 form of an accented e, written as bytes so the source file's encoding
    // cannot change it.
    const std::string songs = root.path().toStdString() + "/Chansons \xC3\xA9t\xC3\xA9";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(songs + "/Vieilles")));
    QString shownAtStart;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (QLabel* line = BrowserPathLine(dialog))
            shownAtStart = line->text();
        // Started elsewhere the browser is left with Cancel, so the check below fails and ends.
        auto* view = dialog->findChild<QListView*>("listView");
        const bool there = view != nullptr
            && QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 1; }, 2000);
        if (!there) {
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string buffer = songs;
    EXPECT_TRUE(VrxBrowseForFolder(buffer, 260, "Pick the songs folder", nullptr));
    EXPECT_EQ(shownAtStart.toStdString(), songs);
    EXPECT_EQ(buffer, songs + "/Vieilles");
}

}  // namespace
