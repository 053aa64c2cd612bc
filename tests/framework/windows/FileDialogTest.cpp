/*
 * Runs the file, folder, colour and print dialogs for real and steers them from callbacks queued
 * on the event loop. The fixture fills the shared window services with a small string table and a
 * folder history kept in a map, and makes a midi and a songs folder in a temporary directory. A
 * typical test prepares a dialog, queues a callback with WhenModal, calls DoModal and then checks
 * the result, 1 for accepted and 2 for cancelled. The callback has to close the dialog, because
 * DoModal blocks until then. The interface face is shared state as well, so tests that change it
 * put the old one back.
 */
#include "framework/windows/KepBrowseFolder.h"
#include "framework/windows/KepColorDialog.h"
#include "framework/windows/KepFileDialog.h"
#include "framework/windows/KepFoldersDlg.h"
#include "framework/windows/KepPrintDialog.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxApp.h"
#include "framework/drawing/KepThemeXP.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <map>

namespace {

// Has to be called before the modal dialog opens. The zero timer fires once an event loop runs,
// which is the dialog's own loop, and by then the dialog is the active modal widget. It fires
// once, so a further dialog run needs a further call. The callback itself is copied into the
// timer, but whatever it captures by reference must live until the dialog closes.
void WhenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& services = KepGetWindowServices();
        services.loadString = [](uint32_t id) -> std::string {
            // The filter strings have parts split by a bar: the first is the extension that
            // GetFilterExtension answers, the third is the text shown in the type list. String
            // 7000 uses the same mark between the row names of the folders dialog.
            static const std::map<uint32_t, std::string> table{
                {6001, "mid|Midi File|Midi File (*.mid)"}, {6002, "vrs|Song|Songs (*.vrs)"},
                {6251, "*|File|All Files (*.*)"}, {6252, " Open in New Window"},
                {7000, "Songs|Styles|Templates"}, {6228, "Browse Folder : %s"}};
            const auto it = table.find(id);
            // An id that is not in the table gives an empty string.
            return it != table.end() ? it->second : std::string();
        };
        // Reading a kind that has no entry adds an empty one, because the map's operator[]
        // inserts. Kinds 203 and 201 get their folders below.
        services.getFolderMRU = [this](uint16_t kind) { return mru[kind]; };
        services.setFolderMRU = [this](uint16_t kind, const std::string& folder) { mru[kind] = folder; };
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folders.
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("midi");
        QDir(dir.path()).mkpath("songs");
        // These numbers are the folder kinds that the filter entries give as their second value:
        // 203 goes with the midi type, 201 with the songs type, and the all files entry has 0.
        mru[203] = (dir.path() + "/midi").toStdString();
        mru[201] = (dir.path() + "/songs").toStdString();
    }
    // The service callbacks hold a pointer to this fixture object, so they must be gone before it
    // is destroyed. Resetting the whole structure also drops what a single test added, such as
    // isAtWindowLimit.
    void TearDown() override { KepGetWindowServices() = KepWindowServices{}; }

    QTemporaryDir dir;
    std::map<uint16_t, std::string> mru;
};

TEST_F(FileDialogTest, TypesOfAnyCountFitAndAllFilesKeepsTheExtension) {
    KepFileDialogSetup setup;
    for (int i = 0; i < 60; ++i)  // far beyond what a 260-byte list held
        setup.filters.push_back({6001, 203});
    setup.filters.push_back({6251, 0});
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    ASSERT_EQ(dlg.Filters().size(), 61u);
    EXPECT_EQ(dlg.Filters()[0], " Midi File (*.mid)");
    // The table's "*.*" is shown as "*", a pattern that also matches names without a dot.
    EXPECT_EQ(dlg.Filters()[60], " All Files (*)");

    QFileDialog qt;
    qt.setDirectory(dir.path() + "/songs");
    // Entry 60 has folder kind 0 and the extension "*", so it replaces neither the folder nor the
    // "mid" of the entry chosen before.
    dlg.OnTypeChange(qt, 60);  // all files: still ".mid", folder unchanged
    EXPECT_EQ(dlg.GetFilterExtension(), "mid");
    EXPECT_EQ(QDir(qt.directory()).dirName(), "songs");
    // Kind 203 is still the last one that had a folder, so going back to it is no change.
    // Otherwise the directory would jump to midi here.
    dlg.OnTypeChange(qt, 0);  // the same folder kind again: no change of folder
    EXPECT_EQ(QDir(qt.directory()).dirName(), "songs");
}

TEST_F(FileDialogTest, SaveModeOffersTheRememberedFolderAndTheNameWithoutExtension) {
    KepFileDialogSetup setup;
    setup.open = false;
    setup.defaultName = "My Song.vrs";
    setup.filters = {{6001, 203}, {6002, 201}, {6251, 0}};
    // Counted from zero: entry 1 is the songs type of kind 201, so the dialog opens in the songs
    // folder.
    setup.initialFilter = 1;
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    QString offered;
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        // Taken before selectFile below changes the name box. Folder, name and type are joined
        // into one string to be compared at once.
        offered = qt->directory().absolutePath() + "|" + qt->findChild<QLineEdit*>("fileNameEdit")->text() + "|" +
                  qt->selectedNameFilter();
        qt->selectFile(dir.path() + "/songs/Other.vrs");
        // QFileDialog declares accept as protected, so it is invoked by name through the meta
        // object.
        QMetaObject::invokeMethod(qt, "accept");
    });
    mru[201] = (dir.path() + "/songs").toStdString();
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(offered, QDir(dir.path() + "/songs").absolutePath() + "|My Song|Songs (*.vrs)");
    EXPECT_EQ(dlg.GetFilePath(), (dir.path() + "/songs/Other.vrs").toStdString());
}

TEST_F(FileDialogTest, CancelLeavesTheHistoryAndTheCheckBoxFollowsTheWindowLimit) {
    // The fixture leaves this service unset. Answering true stands for a program that can open no
    // more windows, which must grey the box.
    KepGetWindowServices().isAtWindowLimit = [] { return true; };
    KepFileDialogSetup setup;
    setup.showCheckBox = true;
    setup.filters = {{6001, 203}};
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    // Starts as true, so the check below fails if the callback never reads the box.
    bool enabled = true;
    QString text;
    WhenModal([&](QWidget* w) {
        auto* check = w->findChild<QCheckBox*>("1040");
        ASSERT_NE(check, nullptr);
        enabled = check->isEnabled();
        text = check->text();
        qobject_cast<QDialog*>(w)->reject();
    });
    // Copied after Prepare, so the comparison covers what the dialog run itself does to the
    // history.
    const auto before = mru;
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(text, " Open in New Window");
    EXPECT_EQ(mru, before);
}

TEST_F(FileDialogTest, TheOpenInNewWindowBoxCountsOnlyWhenOKIsPressed) {
    // An empty file will do, since the test looks at the choice and not at the content.
    QFile file(dir.path() + "/songs/b.mid");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    KepFileDialogSetup setup;
    setup.showCheckBox = true;
    setup.filters = {{6001, 203}};
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    const auto tickAndLeave = [&](bool accept) {
        // accept is captured by value because the callback runs after tickAndLeave has returned,
        // when a reference to its parameter would dangle.
        WhenModal([&, accept](QWidget* w) {
            auto* qt = qobject_cast<QFileDialog*>(w);
            auto* check = qt->findChild<QCheckBox*>("1040");
            ASSERT_NE(check, nullptr);
            check->setChecked(true);
            qt->setDirectory(dir.path() + "/songs");
            qt->selectFile("b.mid");
            if (accept)
                QMetaObject::invokeMethod(qt, "accept");
            else
                qt->reject();
        });
    };
    // The box is ticked in both rounds and the same dialog object is used for both. The tick is
    // dropped after the cancelled round and kept after the accepted one.
    tickAndLeave(false);
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_FALSE(dlg.GetOpenInNewWindow());
    tickAndLeave(true);
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_TRUE(dlg.GetOpenInNewWindow());
}

TEST_F(FileDialogTest, OpeningAFileRemembersItsFolder) {
    QFile file(dir.path() + "/songs/a.mid");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    KepFileDialogSetup setup;
    setup.filters = {{6001, 203}};
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        // The history holds midi for kind 203 at this point, so finding songs there afterwards
        // shows that accepting wrote it.
        qt->setDirectory(dir.path() + "/songs");
        qt->selectFile("a.mid");
        QMetaObject::invokeMethod(qt, "accept");
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(mru[203], (dir.path() + "/songs").toStdString());
}

// Picking a type of another folder kind moves into that kind's folder and offers the name
// afresh: the default name without its extension when saving, nothing when opening.
TEST_F(FileDialogTest, PickingATypeOfAnotherFolderKindResetsTheNameBox) {
    struct Case {
        bool open;
        std::string defaultName;
        QString offered;
    };
    for (const Case& c : {Case{true, "", QString()}, Case{false, "Tune.mid", QStringLiteral("Tune")},
                          Case{false, "", QString()}}) {
        KepFileDialogSetup setup;
        setup.open = c.open;
        setup.defaultName = c.defaultName;
        setup.filters = {{6001, 203}, {6002, 201}};
        CKepFileDialog dlg;
        dlg.Prepare(setup);
        QString folder, name;
        WhenModal([&](QWidget* w) {
            auto* qt = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(qt, nullptr);
            auto* nameBox = qt->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = qt->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_TRUE(nameBox != nullptr && types != nullptr);
            // Text typed by the user must not survive the change of type, so the box is filled
            // before the type is picked.
            nameBox->setText(QStringLiteral("typed.mid"));
            types->setFocus();
            // Moves from entry 0 to entry 1, from kind 203 to kind 201. A key press counts as the
            // user's choice, for which QComboBox emits activated; setting the index from code
            // would not emit it.
            QTest::keyClick(types, Qt::Key_Down);
            folder = QDir(qt->directory()).dirName();
            name = nameBox->text();
            qt->reject();
        });
        EXPECT_EQ(dlg.DoModal(), 2);
        EXPECT_EQ(folder, QStringLiteral("songs")) << "open " << c.open;
        EXPECT_EQ(name, c.offered) << "open " << c.open;
        // The extension follows the picked type even though the dialog was cancelled.
        EXPECT_EQ(dlg.GetFilterExtension(), "vrs");
    }
}

TEST_F(FileDialogTest, TheOpenDialogShowsWholeNamesAndEveryDetailColumn) {
    const QString name = QStringLiteral("Autumn Leaves Ballad.mid");
    QFile file(dir.path() + "/midi/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    KepFileDialogSetup setup;
    setup.filters = {{6001, 203}};
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        auto* tree = qt->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisible()) << "the details, not the list";
        // Qt's file system model reads a folder in the background, so the rows appear some time
        // after the dialog opens. The wait ends as soon as there is one.
        EXPECT_TRUE(QTest::qWaitFor([tree] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 30000));
        QHeaderView* header = tree->header();
        // Starts at 1 because column 0, the file name, is measured against the text of the name
        // below.
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            // The size hint is the width that the column's heading needs, so a smaller section
            // would cut it off.
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "column " << column;
        }
        EXPECT_GE(header->sectionSize(0), tree->fontMetrics().horizontalAdvance(name)) << "the whole name";
        qt->reject();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
}

TEST_F(FileDialogTest, EveryControlTakesTheInterfaceFontItIsGiven) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(19);
    KepFileDialogSetup setup;
    setup.showCheckBox = true;
    setup.filters = {{6001, 203}, {6251, 0}};
    // The dialog gets the address of the font. The font is declared first and is therefore
    // destroyed after the dialog.
    CKepFileDialog dlg(&font);
    dlg.Prepare(setup);
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(qt, nullptr);
        int checked = 0;
        for (QWidget* child : qt->findChildren<QWidget*>()) {
            // Children that are windows of their own, such as popups, are left out of the check.
            if (child->isWindow())
                continue;
            EXPECT_EQ(child->font().pointSize(), 19) << child->metaObject()->className() << " " << child->objectName().toStdString();
            ++checked;
        }
        // Guards against a loop that found hardly any widgets and so proved nothing.
        EXPECT_GT(checked, 10);
        auto* box = qt->findChild<QCheckBox*>(QStringLiteral("1040"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->font().pointSize(), 19);
        qt->reject();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
}

// File names are bytes: a song in a folder whose name is not UTF-8 is saved where it lies.
TEST_F(FileDialogTest, SaveAsStartsInAFolderWhoseNameIsNotUtf8AndWritesThere) {
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break the last "e" would become part of the escape. The byte E9 followed by "e" is not valid
    // UTF-8.
    const std::string folder = dir.path().toStdString() + "/Mus\xE9" "e";
    // Made with the system call, which takes the raw bytes. QDir would need a QString, and the
    // name would have to be converted.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(std::ofstream(folder + "/inside.vrs").good());
    struct Case {
        QString typed;  // empty: the proposed name is kept
        std::string saved;
    };
    // In the first case the proposed name goes through the name box untouched and must come back
    // with its byte E9. In the second, "Neu" is typed without an extension and comes back as
    // "Neu.vrs".
    for (const Case& c : {Case{QString(), folder + "/Caf\xE9.vrs"}, Case{QStringLiteral("Neu"), folder + "/Neu.vrs"}}) {
        KepFileDialogSetup setup;
        setup.open = false;
        // Takes precedence over the songs folder that the history holds for kind 201.
        setup.folderOverride = folder;
        setup.defaultName = "Caf\xE9.vrs";
        setup.filters = {{6002, 201}};
        CKepFileDialog dlg;
        dlg.Prepare(setup);
        QStringList listed;
        WhenModal([&](QWidget* w) {
            auto* qt = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(qt, nullptr);
            listed = qt->directory().entryList(QDir::Files);
            auto* name = qt->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // The byte E9 is shown as the letter it stands for in Latin-1, and the extension is
            // left off.
            EXPECT_EQ(name->text(), QStringLiteral("Caf\u00E9"));
            if (!c.typed.isEmpty())
                name->setText(c.typed);
            QMetaObject::invokeMethod(qt, "accept");
        });
        ASSERT_EQ(dlg.DoModal(), 1);
        // This holds in the second round too, since accepting the dialog yields a path and creates
        // no file.
        EXPECT_EQ(listed, QStringList{QStringLiteral("inside.vrs")}) << "the dialog starts in the song's folder";
        EXPECT_EQ(dlg.GetFilePath(), c.saved);
    }
}

TEST_F(FileDialogTest, FoldersDialogBrowsesOnlyASelectedRow) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    CKepFoldersDlg dlg(3, 7000, dir.path().toStdString());
    // One path for each of the three rows. The middle one is empty, to try the default folder
    // further down.
    dlg.paths = {"/a", "", "/c"};
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.List()->count(), 3);
    EXPECT_EQ(dlg.Names(), (std::vector<std::string>{"Songs", "Styles", "Templates"}));
    // No row is selected yet, so there is nothing that Browse could change.
    EXPECT_FALSE(dlg.GetDlgItem(7176)->isEnabled());
    EXPECT_GT(dlg.ColumnOffset(), 0);
    const KepColor heading = CKepThemeXP().GetGroupTextColor();
    for (int id : {7284, 7285})
        EXPECT_EQ(dlg.GetDlgItem(id)->palette().color(QPalette::WindowText),
                  QColor(int(KepRed(heading)), int(KepGreen(heading)), int(KepBlue(heading))))
            << "heading " << id;
    // Tabbing into the list chooses no row: Browse... still waits, and a click on the first
    // row selects it.
    dlg.show();
    dlg.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the test waits before it sets
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.List()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dlg.List()->currentRow(), -1);
    EXPECT_FALSE(dlg.GetDlgItem(7176)->isEnabled());
    // Item rectangles are in the coordinates of the viewport, so the click below goes to the
    // viewport and not to the list itself.
    const QPoint first = dlg.List()->visualItemRect(dlg.List()->item(0)).center();
    QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {}, first);
    EXPECT_TRUE(dlg.GetDlgItem(7176)->isEnabled());
    dlg.List()->setCurrentRow(1);
    EXPECT_TRUE(dlg.GetDlgItem(7176)->isEnabled());

    // An empty path starts the browser at the default folder; cancelling changes nothing.
    QString start;
    // Queued before the click on Browse, because that click does not return until the folder
    // browser has closed.
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        start = qt->directory().absolutePath();
        // The row's name takes the place of %s in string 6228; row 1 is Styles.
        EXPECT_EQ(qt->windowTitle(), "Browse Folder : Styles");
        qt->reject();
    });
    QTest::mouseClick(dlg.GetDlgItem(7176), Qt::LeftButton);
    EXPECT_EQ(start, QDir(dir.path()).absolutePath());
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ(dlg.paths[1], "");

    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        qt->setDirectory(dir.path() + "/midi");
        // The folder itself is the selection, not a file in it.
        qt->selectFile(dir.path() + "/midi");
        QMetaObject::invokeMethod(qt, "accept");
    });
    QTest::mouseClick(dlg.GetDlgItem(7176), Qt::LeftButton);
    // An accepted choice marks the dialog as modified and stores the path in the selected row,
    // where the cancelled run above did neither.
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_EQ(dlg.paths[1], (dir.path() + "/midi").toStdString());
}

TEST_F(FileDialogTest, FolderBrowserTakesTheInterfaceFont) {
    // The call returns the face set until now. It is kept and put back at the end, because the
    // setting outlives the test.
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    CVrxApp app("Kestrova Test");
    app.CreateUiFonts({"DejaVu Serif"});
    const QFont font = VrxGetAppFont(false, false);
    // If the interface font had the application's own family, the checks below would pass for
    // widgets that were never given it.
    ASSERT_NE(font.family(), QApplication::font().family());
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(qt, nullptr);
        auto* path = qt->findChild<QLabel*>(QStringLiteral("14146"));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->font().family(), font.family());
        auto* name = qt->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->font().family(), font.family());
        qt->reject();
    });
    std::string folder = dir.path().toStdString();
    EXPECT_FALSE(KepBrowseFolder(folder, "Select Folder", nullptr));
    CVrxApp::SetUiFaceName(savedFace.c_str());
}

TEST_F(FileDialogTest, FoldersDialogRowsTakeTheInterfaceFontsHeight) {
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    CVrxApp app("Kestrova Test");
    app.CreateUiFonts({"DejaVu Serif"});
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    CKepFoldersDlg dlg(3, 7000, dir.path().toStdString());
    dlg.paths = {"/a", "", "/c"};
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    QListWidget* list = dlg.List();
    // A row is one pixel higher than the interface font, so a larger font makes larger rows.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->visualItemRect(list->item(row)).height(), app.GetFontHeight(false, false, false) + 1) << row;

    // The row with the focus has the system's dotted outline: every other pixel of its edge
    // turned, the ones between left in the row's colour.
    dlg.activateWindow();
    // The outline belongs to the row with the focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    list->setFocus();
    list->setCurrentRow(0);
    const QRect r = list->visualItemRect(list->item(0));
    // Grabbing the viewport and not the whole list keeps the image in the same coordinates as the
    // row's rectangle.
    const QImage shot = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Highlight);
    // Turning a pixel inverts each channel: a value of 10 becomes 245.
    const QColor turned(255 - base.red(), 255 - base.green(), 255 - base.blue());
    const auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    // Counted from the row's corner, even pixels are turned and odd ones are not. The top edge is
    // tried at 2 and 3, the left edge at 2.
    EXPECT_EQ(at(r.left() + 2, r.top()), turned);
    EXPECT_EQ(at(r.left() + 3, r.top()), base);
    EXPECT_EQ(at(r.left(), r.top() + 2), turned);
    dlg.hide();
    CVrxApp::SetUiFaceName(savedFace.c_str());
}

TEST_F(FileDialogTest, ColourDialogAnswersTheChosenColour) {
    // Red is in the low byte, so 0x0000FF opens the dialog on QColor(255, 0, 0).
    CKepColorDialog dlg(nullptr, 0x0000FF, 0);
    WhenModal([](QWidget* w) {
        auto* qt = qobject_cast<QColorDialog*>(w);
        EXPECT_EQ(qt->currentColor(), QColor(255, 0, 0));
        qt->setCurrentColor(QColor(0, 128, 255));
        QMetaObject::invokeMethod(qt, "accept");
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // Blue 255, green 128 and red 0 are packed from the high byte down: FF, 80, 00.
    EXPECT_EQ(dlg.GetColor(), 0xFF8000u);
    CKepColorDialog cancelled(nullptr, 0x123456, 0);
    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(cancelled.DoModal(), 2);
    // Cancelling leaves the colour that was passed in.
    EXPECT_EQ(cancelled.GetColor(), 0x123456u);
}

TEST_F(FileDialogTest, PrintDialogOpensOnAllPagesInTheInterfaceFont) {
    // The program's interface fonts, in a face that is not the application's own.
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    CVrxApp app("Kestrova Test");
    app.CreateUiFonts({"DejaVu Serif"});
    QPrinter printer;
    // The printer comes with pages 2 to 3 already set. The dialog must not take them over: it
    // opens on all pages with a first page of 0.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    CKepPrintDialog dlg(false, CKepPrintDialog::kPrinting, &printer);
    dlg.SetTitle("Tutorials");
    // The checks on the dialog sit inside the callback, so this flag shows that they were reached.
    bool seen = false;
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(qt, nullptr);
        seen = true;
        EXPECT_EQ(qt->font().family().toStdString(), VrxGetAppFont(false, false).family().toStdString());
        EXPECT_DOUBLE_EQ(qt->font().pointSizeF(), 8.5);
        EXPECT_EQ(qt->windowTitle(), "Tutorials");
        EXPECT_EQ(qt->printRange(), QAbstractPrintDialog::AllPages);
        EXPECT_EQ(qt->fromPage(), 0);
        EXPECT_FALSE(qt->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_TRUE(qt->testOption(QAbstractPrintDialog::PrintPageRange));
        qt->reject();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(seen);
    CVrxApp::SetUiFaceName(savedFace.c_str());
}

}  // namespace

// Saving needs an existing folder: a name typed into a folder that is not there is refused
// with a message, the dialog stays open, and the next name is taken.
TEST_F(FileDialogTest, SavingIntoAFolderThatIsNotThereKeepsTheDialogOpen) {
    KepFileDialogSetup setup;
    setup.open = false;
    setup.filters = {{6002, 201}};
    CKepFileDialog dlg;
    dlg.Prepare(setup);
    QString message;
    bool stayedOpen = false;
    WhenModal([&](QWidget* w) {
        auto* qt = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(qt, nullptr);
        auto* nameBox = qt->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Queued before Return is pressed, because the key press blocks while the message box is
        // open. The timer then fires in the box's own event loop and finds the box as the active
        // modal widget. qt and nameBox are locals of the outer callback, so they are copied.
        QTimer::singleShot(0, [&, qt, nameBox] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            message = box->text();
            box->accept();
            // A further timer lets the message box close first; after that the file dialog should
            // be the active modal widget again.
            QTimer::singleShot(0, [&, qt, nameBox] {
                stayedOpen = QApplication::activeModalWidget() == qt;
                nameBox->setText(QStringLiteral("kept.vrs"));
                QTest::keyClick(nameBox, Qt::Key_Return);
            });
        });
        // Relative to the songs folder, where no folder "missing" exists.
        nameBox->setText(QStringLiteral("missing/x.vrs"));
        QTest::keyClick(nameBox, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // The message begins with the full path of the folder, not with the name as it was typed.
    EXPECT_TRUE(message.startsWith(dir.path() + "/songs/missing\n")) << message.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.GetFilePath(), (dir.path() + "/songs/kept.vrs").toStdString());
    // Refusing the name must not create the folder either.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/songs/missing"));
}
