#include "platform/ui/VrxWindowTree.h"
#include "platform/ui/VrxApp.h"

#include "platform/core/KepTraceHooks.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A main window owning a dialog that owns a message box, and a second, unrelated window.
struct Windows {
    Windows()
        : dialog(&main)
        , box(&dialog)
    {
        button = new QPushButton(&dialog);
        main.show();
        dialog.show();
        box.show();
    }
    QMainWindow main;
    QDialog dialog;
    QDialog box;
    QPushButton* button;
    QWidget other;
};

// The trace as the common library keeps it, recorded here.
std::vector<uint32_t> g_trace;

void RecordPush(uint16_t fileId, uint16_t function) noexcept
{
    g_trace.push_back(uint32_t(fileId) * 1000u + function);
}

void RecordPop() noexcept
{
    g_trace.pop_back();
}

// Remembers the innermost trace code its paint handler ran under.
class TracedWidget : public QWidget {
public:
    uint32_t paintedUnder = 0;

protected:
    void paintEvent(QPaintEvent*) override { paintedUnder = g_trace.empty() ? 0 : g_trace.back(); }
};

// A fault in a paint handler that a repaint of the tree reached reports the repaint's code.
TEST(VrxWindowTreeTest, RepaintingTheTreeRunsInsideItsTraceScope)
{
    KepSetTraceHooks(&RecordPush, &RecordPop);
    QWidget top;
    auto* child = new TracedWidget;
    child->setParent(&top);
    child->resize(20, 20);
    top.resize(40, 40);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    VrxRepaintWindowTree(&top, true);
    KepSetTraceHooks(nullptr, nullptr);
    EXPECT_EQ(child->paintedUnder, 5047u);
    EXPECT_TRUE(g_trace.empty());
}

TEST(VrxWindowTreeTest, DepthCountsParentAndOwnerSteps)
{
    Windows w;
    EXPECT_EQ(VrxGetWindowDepth(&w.main, &w.main), 0);
    EXPECT_EQ(VrxGetWindowDepth(&w.main, &w.dialog), 1);
    EXPECT_EQ(VrxGetWindowDepth(&w.main, &w.box), 2);
    EXPECT_EQ(VrxGetWindowDepth(&w.main, w.button), 2);
    EXPECT_EQ(VrxGetWindowDepth(&w.dialog, &w.main), -1);
    EXPECT_EQ(VrxGetWindowDepth(&w.main, &w.other), -1);
    EXPECT_EQ(VrxGetWindowDepth(nullptr, &w.main), -1);
    EXPECT_TRUE(VrxIsDescendantWindow(&w.main, w.button));
    EXPECT_FALSE(VrxIsDescendantWindow(&w.box, &w.dialog));
    EXPECT_EQ(VrxFindPopupParent(w.button), &w.dialog);
    EXPECT_EQ(VrxFindPopupParent(&w.box), &w.dialog);
    EXPECT_EQ(VrxFindPopupParent(&w.main), nullptr);
    // A window inside the main window lies in no popup.
    auto* inMain = new QLabel(&w.main);
    EXPECT_EQ(VrxFindPopupParent(inMain), nullptr);
}

TEST(VrxWindowTreeTest, ActivePopupIsTheDeepestVisibleWindowUnderTheMainWindow)
{
    Windows w;
    std::vector<QWidget*> windows;
    EXPECT_EQ(VrxListTopWindows(windows, &w.main, true), 3);
    EXPECT_EQ(VrxFindActivePopup(&w.main), &w.box);
    w.box.hide();
    EXPECT_EQ(VrxListTopWindows(windows, &w.main, true), 2);
    EXPECT_EQ(VrxListTopWindows(windows, &w.main, false), 3);
    EXPECT_EQ(VrxFindActivePopup(&w.main), &w.dialog);
}

TEST(VrxWindowTreeTest, BoxesOwnedByTheDeepestWindowWhileAnotherProgramIsActive)
{
    Windows w;
    CVrxApp app("Kestrova");
    app.SetMainWindow(&w.main);
    // A window outside the program's tree has the activation (another program's, as far
    // as the main window is concerned): the box goes over the innermost open dialog.
    w.other.show();
    QApplication::setActiveWindow(&w.other);
    EXPECT_EQ(app.GetActivePopup(), &w.box);
    w.box.hide();
    EXPECT_EQ(app.GetActivePopup(), &w.dialog);
    // The program's own active window owns it.
    QApplication::setActiveWindow(&w.main);
    EXPECT_EQ(app.GetActivePopup(), &w.main);
}

TEST(VrxWindowTreeTest, ReplacesEveryOccurrenceLeftToRightWithoutOverlap)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("#vr# and #vr#"));
    VrxReplaceInWindowText(&dialog, "#vr#", "Maker");
    EXPECT_EQ(VrxGetWindowText(&dialog), "Maker and Maker");

    auto* label = new QLabel(QStringLiteral("aaa #vrnet#"), &dialog);
    label->setObjectName(QStringLiteral("7001"));
    VrxReplaceInDlgItemText(&dialog, 7001, "aa", "b");
    EXPECT_EQ(VrxGetWindowText(label), "ba #vrnet#");
    VrxReplaceInDlgItemText(&dialog, 7001, "#vr#", "x");
    EXPECT_EQ(VrxGetWindowText(label), "ba #vrnet#");
    VrxReplaceInDlgItemText(&dialog, 7001, "", "x");
    EXPECT_EQ(VrxGetWindowText(label), "ba #vrnet#");
    // Windows-1252 texts keep their characters through the window.
    VrxReplaceInWindowText(&dialog, "Maker", "Caf\xE9");
    EXPECT_EQ(VrxGetWindowText(&dialog), "Caf\xE9 and Caf\xE9");
}

} // namespace
