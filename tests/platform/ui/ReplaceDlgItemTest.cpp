// A control put in the place of a form's item takes the item's place in the tab order, with the
// controls inside it, whatever the item was and however the control was made.
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// The controls Tab reaches from the window, in order.
std::vector<std::string> TabStops(QWidget& window)
{
    std::vector<std::string> stops;
    for (QWidget* next = window.nextInFocusChain(); next != &window && stops.size() < 50; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) != 0)
            stops.push_back(next->objectName().toStdString());
    return stops;
}

QWidget* Item(QWidget& form, const char* type, int id)
{
    QWidget* item = std::string(type) == "label" ? static_cast<QWidget*>(new QLabel(&form)) : new QLineEdit(&form);
    KepSetControlId(item, id);
    return item;
}

// A control of several parts that takes the focus itself too, built before it has a parent.
QWidget* Composite(const char* first, const char* second)
{
    auto* control = new QWidget;
    control->setFocusPolicy(Qt::TabFocus);
    auto* radio = new QRadioButton(control);
    radio->setObjectName(first);
    auto* list = new QComboBox(control);
    list->setObjectName(second);
    QWidget::setTabOrder(radio, list);
    return control;
}

struct Case {
    const char* name;
    const char* itemType;   // what the form drew in the place: a static or an edit
    bool composite;
};

class ReplaceDlgItemTabOrder : public ::testing::TestWithParam<Case> {};

TEST_P(ReplaceDlgItemTabOrder, TheControlAndItsPartsTakeTheItemsPlace)
{
    auto window = std::make_unique<QWidget>();
    Item(*window, "edit", 10);
    Item(*window, GetParam().itemType, 11);
    Item(*window, "edit", 12);
    Item(*window, GetParam().itemType, 13);
    Item(*window, "edit", 14);
    QWidget* first = GetParam().composite ? Composite("a", "b") : new QLineEdit;
    QWidget* second = GetParam().composite ? Composite("c", "d") : new QLineEdit;
    // Replaced in another order than the form's, as pages do.
    ASSERT_TRUE(KepReplaceDlgItem(window.get(), 13, second));
    ASSERT_TRUE(KepReplaceDlgItem(window.get(), 11, first));
    const std::vector<std::string> expected = GetParam().composite
        ? std::vector<std::string>{"10", "11", "a", "b", "12", "13", "c", "d", "14"}
        : std::vector<std::string>{"10", "11", "12", "13", "14"};
    EXPECT_EQ(TabStops(*window), expected);
}

// A page makes its edit on the form and puts it in place; only statics (a group box, a placeholder)
// stand between that item and the end of the form, where the new edit was made. A control put in
// the last placeholder afterwards still comes after the edit, as the form has it.
TEST(ReplaceDlgItem, AnEditMadeOnTheFormKeepsItsPlaceBeforeLaterControls)
{
    auto window = std::make_unique<QWidget>();
    Item(*window, "edit", 10);
    Item(*window, "edit", 11);
    Item(*window, "label", 12);
    Item(*window, "label", 13);
    ASSERT_TRUE(KepReplaceDlgItem(window.get(), 11, new QLineEdit(window.get())));
    ASSERT_TRUE(KepReplaceDlgItem(window.get(), 13, Composite("a", "b")));
    EXPECT_EQ(TabStops(*window), (std::vector<std::string>{"10", "11", "13", "a", "b"}));
}

// A text box of several lines that follows the item keeps taking the focus: its inner parts,
// which pass the focus on to the box, take none for the move and give the box none either.
TEST(ReplaceDlgItem, AMultiLineBoxAfterTheItemStaysATabStop)
{
    auto window = std::make_unique<QWidget>();
    Item(*window, "edit", 10);
    Item(*window, "label", 11);
    auto* box = new QPlainTextEdit(window.get());
    KepSetControlId(box, 12);
    Item(*window, "edit", 13);
    ASSERT_TRUE(KepReplaceDlgItem(window.get(), 11, Composite("a", "b")));
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(TabStops(*window), (std::vector<std::string>{"10", "11", "a", "b", "12", "13"}));
}

INSTANTIATE_TEST_SUITE_P(Items, ReplaceDlgItemTabOrder,
    ::testing::Values(Case{"StaticBySimple", "label", false}, Case{"EditBySimple", "edit", false},
                      Case{"StaticByComposite", "label", true}, Case{"EditByComposite", "edit", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
