#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = fs::path(KES_TEST_DATA).parent_path().parent_path();

bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QListWidget*>(widget) != nullptr;
}

// The controls of a form whose middle a press does not reach because a group box made after
// them lies on top and takes the press. (Controls that share a place on purpose, shown one at
// a time by their page, are not looked at.)
std::vector<std::string> CoveredControls(int formId)
{
    auto host = std::make_unique<QWidget>();
    QWidget* form = KepForms::Load(formId, host.get());
    if (form == nullptr)
        return {"form not loaded"};
    host->resize(form->size());
    std::vector<std::string> covered;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!IsControl(control) || control->isHidden())
            continue;
        const QPoint middle = control->mapTo(form, control->rect().center());
        const QWidget* hit = form->childAt(middle);
        if (qobject_cast<const QGroupBox*>(hit) != nullptr && !hit->isAncestorOf(control))
            covered.push_back(control->objectName().toStdString());
    }
    return covered;
}

class FormStacking : public ::testing::TestWithParam<std::string> {};

TEST_P(FormStacking, EveryControlOfAFormTakesThePressesOnIt)
{
    const fs::path folder = kSourceRoot / GetParam();
    KepForms::SetFolders({folder.string()});
    int forms = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".ui")
            continue;
        ++forms;
        const int id = std::stoi(entry.path().stem().string());
        EXPECT_EQ(CoveredControls(id), std::vector<std::string>()) << "form " << id;
    }
    EXPECT_GT(forms, 0);
}

// Enter in a dialog with an OK button presses the button the form names as its default; a form
// that names none leaves Enter to whichever button Qt finds first (a Reset, a Play). Escape
// belongs to the program's dialog, never to the form inside it.
TEST_P(FormStacking, EveryFormIsAPlainWidgetAndNamesItsDefaultButtonWhenItHasOk)
{
    const fs::path folder = kSourceRoot / GetParam();
    KepForms::SetFolders({folder.string()});
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".ui")
            continue;
        const int id = std::stoi(entry.path().stem().string());
        auto host = std::make_unique<QWidget>();
        QWidget* form = KepForms::Load(id, host.get());
        ASSERT_NE(form, nullptr) << "form " << id;
        // A form built as a dialog of its own would take Escape itself and hide inside the
        // program's dialog, leaving an empty window.
        EXPECT_EQ(qobject_cast<QDialog*>(form), nullptr) << "form " << id;
        if (form->findChild<QPushButton*>("1") == nullptr)
            continue;
        int defaults = 0;
        for (const QPushButton* button : form->findChildren<QPushButton*>())
            defaults += button->isDefault() ? 1 : 0;
        EXPECT_EQ(defaults, 1) << "form " << id;
    }
}

// A control that reaches past its form (or past the group box holding it) is cut off wherever
// the form is shown at its own size, as a page of a narrower sheet is.
TEST_P(FormStacking, EveryControlLiesWithinWhatHoldsIt)
{
    const fs::path folder = kSourceRoot / GetParam();
    KepForms::SetFolders({folder.string()});
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".ui")
            continue;
        const int id = std::stoi(entry.path().stem().string());
        auto host = std::make_unique<QWidget>();
        QWidget* form = KepForms::Load(id, host.get());
        ASSERT_NE(form, nullptr) << "form " << id;
        for (const QWidget* control : form->findChildren<QWidget*>()) {
            const QWidget* holder = control->parentWidget();
            if (holder == nullptr || control->isWindow() || (holder != form && !form->isAncestorOf(holder)))
                continue;
            // Only what the form itself places: the insides Qt gives a control are its own.
            if (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                continue;
            EXPECT_TRUE(holder->rect().contains(control->geometry()))
                << "form " << id << ": " << control->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramAndSetup, FormStacking,
                         ::testing::Values("app/resources/dialogs", "setup/resources/dialogs"));

TEST(FormTabOrder, HumanizeApplyToBoxesTabInTheirColumnsOrder)
{
    KepForms::SetFolders({(kSourceRoot / "app/resources/dialogs").string()});
    auto host = std::make_unique<QWidget>();
    QWidget* form = KepForms::Load(8508, host.get());
    ASSERT_NE(form, nullptr);
    std::vector<std::string> order;
    QWidget* next = form->findChild<QWidget*>("11720");
    ASSERT_NE(next, nullptr);
    // The next five controls Tab reaches (labels and frames take no focus).
    while (order.size() < 5 && (next = next->nextInFocusChain()) != form) {
        if ((next->focusPolicy() & Qt::TabFocus) != 0)
            order.push_back(next->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"11721", "11727", "11722", "11723", "11726"}));
}

} // namespace
