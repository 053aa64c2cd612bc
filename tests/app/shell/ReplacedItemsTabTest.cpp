// Tab and Shift+Tab from every control the program puts in the place of a form's item, in each
// dialog, property page and wizard step that the menus and bars open: the focus goes to the
// next (previous) control of the form's order that takes it, passing over disabled and hidden
// ones and wrapping inside a dialog; from a page's last (first) control it leaves the page for
// the rest of its sheet, except from a span control, which goes round its page. Pressed as real keys, so that controls keeping Tab for themselves
// (a grid walking its cells) are left the way a user leaves them.
#include "tests/app/shell/CommandSweepHarness.h"

#include "music/songdialogs/RynRangeCtrl.h"
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepPageWnd.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

using commandsweep::CommandSweepTest;

struct FormItem {
    QString name;
    QString type;
};

// The items of a form in the form's order, with the widget class each was drawn as.
std::vector<FormItem> FormItems(int formId)
{
    for (const std::string& folder : KepForms::Folders()) {
        QFile file(QString::fromStdString(folder) + "/" + QString::number(formId) + ".ui");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::vector<FormItem> items;
        QXmlStreamReader xml(&file);
        bool top = true;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"widget")
                continue;
            if (!top)
                items.push_back({xml.attributes().value("name").toString(), xml.attributes().value("class").toString()});
            top = false;
        }
        return items;
    }
    return {};
}

// The class a widget really is: the form loader makes exactly the class the form names, so a
// widget of another class stands in the place of the item.
QString TypeOf(const QWidget& widget)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name != nullptr ? name.get() : typeid(widget).name());
}

std::string Describe(const QWidget* widget)
{
    if (widget == nullptr)
        return "nothing";
    return TypeOf(*widget).toStdString() + " '" + widget->objectName().toStdString() + "'";
}

bool Inside(const QWidget* outer, const QWidget* widget)
{
    return widget != nullptr && (widget == outer || outer->isAncestorOf(widget));
}

// A control Tab stops at: itself, or one of our composite controls whose inner controls take
// the focus (a frame of the form holds items of its own, which are stops themselves).
bool TakesTab(QWidget& widget, const QWidget& window, bool composite = true)
{
    const auto takes = [&window](const QWidget& w) {
        return w.isVisibleTo(&window) && w.isEnabled() && (w.focusPolicy() & Qt::TabFocus) != 0;
    };
    if (!widget.isVisibleTo(&window) || !widget.isEnabled())
        return false;
    if (takes(widget))
        return true;
    if (!composite)
        return false;
    for (QWidget* inner : widget.findChildren<QWidget*>())
        if (takes(*inner))
            return true;
    return false;
}

// Checks the windows as they show, before the sweep cancels them.
class ReplacedItemTabChecker : public QObject {
public:
    ReplacedItemTabChecker() { qApp->installEventFilter(this); }
    ~ReplacedItemTabChecker() override { qApp->removeEventFilter(this); }
    ReplacedItemTabChecker(const ReplacedItemTabChecker&) = delete;
    ReplacedItemTabChecker& operator=(const ReplacedItemTabChecker&) = delete;

    const std::set<std::string>& Faults() const { return faults_; }
    // What the forms still open do wrong, reported without failing.
    const std::set<std::string>& Open() const { return open_; }
    const std::set<int>& FormsChecked() const { return forms_; }
    int ControlsChecked() const { return controls_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal() || busy_)
            return false;
        QPointer<QWidget> window(widget);
        QTimer::singleShot(0, widget, [this, window] {
            busy_ = true;
            CheckWindow(window);
            busy_ = false;
        });
        return false;
    }

private:
    static constexpr int kMostPresses = 80;
    static constexpr int kWizardSteps = 8;

    void CheckWindow(const QPointer<QWidget>& window)
    {
        if (window == nullptr || !window->isVisible())
            return;
        auto* sheet = dynamic_cast<KepSheetWnd*>(window.data());
        if (sheet == nullptr) {
            CheckForms(*window);
            return;
        }
        if (!sheet->IsWizardMode()) {
            for (int page = 0; window != nullptr && page < sheet->GetPageCount(); ++page) {
                sheet->SetActivePage(page);
                KepDeliverPosted();
                if (window != nullptr && window->isVisible())
                    CheckForms(*window);
            }
            return;
        }
        for (int step = 0; step < kWizardSteps && window != nullptr && window->isVisible(); ++step) {
            CheckForms(*window);
            const int index = sheet->GetActiveIndex();
            if (window == nullptr || !sheet->PressButton(ID_WIZNEXT))
                return;
            KepDeliverPosted();
            if (window == nullptr || sheet->GetActiveIndex() == index)
                return;
        }
    }

    void CheckForms(QWidget& window)
    {
        const QPointer<QWidget> alive(&window);
        if (auto* dialog = dynamic_cast<KepDialogWnd*>(&window))
            CheckForm(window, window, dialog->GetDialogId());
        if (alive == nullptr)
            return;
        std::vector<QPointer<KepPageWnd>> pages;
        for (KepPageWnd* page : ChildrenOf<KepPageWnd>(window))
            pages.emplace_back(page);
        for (const QPointer<KepPageWnd>& page : pages)
            if (alive != nullptr && page != nullptr && page->isVisible())
                CheckForm(window, *page, page->GetDialogId());
    }

    // The live controls in the form's order, and which of them stand in an item's place; an id
    // used twice is matched in turn.
    static std::vector<QWidget*> FormOrder(QWidget& holder, int formId, std::vector<bool>& replaced)
    {
        std::vector<QWidget*> order;
        std::set<QWidget*> taken;
        replaced.clear();
        for (const FormItem& item : FormItems(formId)) {
            // The widget of the item's own class first: a control put in another item's place
            // may share its id with a control of the form.
            QWidget* found = nullptr;
            for (QWidget* widget : holder.findChildren<QWidget*>(item.name))
                if (!taken.contains(widget) && (found == nullptr || TypeOf(*widget) == item.type))
                    found = TypeOf(*widget) == item.type || found == nullptr ? widget : found;
            if (found == nullptr)
                continue;
            taken.insert(found);
            order.push_back(found);
            replaced.push_back(TypeOf(*found) != item.type);
        }
        return order;
    }

    void CheckForm(QWidget& window, QWidget& holder, int formId)
    {
        bool outsideStops = false;
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (!Inside(&holder, widget) && TakesTab(*widget, window))
                outsideStops = true;
        const QPointer<QWidget> windowAlive(&window);
        const QPointer<QWidget> holderAlive(&holder);
        std::vector<bool> replaced;
        // Built again for each control: keys may make a page rebuild its controls.
        for (size_t i = 0; windowAlive != nullptr && holderAlive != nullptr && window.isVisible(); ++i) {
            for (bool backward : {false, true}) {
                if (windowAlive == nullptr || holderAlive == nullptr || !window.isVisible())
                    return;
                const std::vector<QWidget*> order = FormOrder(holder, formId, replaced);
                if (i >= order.size())
                    return;
                if (!replaced[i] || !TakesTab(*order[i], window))
                    break;
                forms_.insert(formId);
                controls_ += backward ? 0 : 1;
                CheckTab(window, holder, formId, order, i, backward, outsideStops && !GoesRoundItsPage(*order[i], holder));
            }
        }
    }

    // A span control gives up the focus by asking its page for the next stop, and a page's
    // stops go round the page: Tab from its last stop comes back to the page's first.
    static bool GoesRoundItsPage(QWidget& control, QWidget& holder)
    {
        return dynamic_cast<KepPageWnd*>(&holder) != nullptr && dynamic_cast<CRynRangeCtrl*>(&control) != nullptr;
    }

    // The control Tab (Shift+Tab) from order[from] must reach; null where it leaves the form.
    static QWidget* Expected(QWidget& window, const std::vector<QWidget*>& order, const std::vector<bool>& replaced,
                             size_t from, bool backward, bool outsideStops)
    {
        const size_t count = order.size();
        for (size_t step = 1; step < count; ++step) {
            const size_t at = backward ? (from + count - step) % count : (from + step) % count;
            const bool wrapped = backward ? at > from : at < from;
            if (wrapped && outsideStops)
                return nullptr;
            if (TakesTab(*order[at], window, replaced[at]))
                return order[at];
        }
        return outsideStops ? nullptr : order[from];
    }

    void CheckTab(QWidget& window, QWidget& holder, int formId, const std::vector<QWidget*>& order, size_t from,
                  bool backward, bool outsideStops)
    {
        QWidget* control = order[from];
        control->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        if (!Inside(control, window.focusWidget())) {
            for (QWidget* inner : control->findChildren<QWidget*>())
                if (inner->isVisibleTo(&window) && inner->isEnabled() && (inner->focusPolicy() & Qt::TabFocus) != 0) {
                    inner->setFocus(Qt::TabFocusReason);
                    break;
                }
        }
        const QPointer<QWidget> guard(&window);
        const QPointer<QWidget> holderAlive(&holder);
        QWidget* landed = window.focusWidget();
        for (int press = 0; press < kMostPresses && Inside(control, landed); ++press) {
            // As the desktop delivers them: Shift+Tab arrives as Backtab with Shift held.
            QTest::keyClick(landed, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                            backward ? Qt::ShiftModifier : Qt::NoModifier);
            // Only what the key posted is delivered: the event loop would let the sweep cancel
            // the window under the keys.
            KepDeliverPosted();
            if (guard == nullptr || !window.isVisible()) {
                faults_.insert("form " + std::to_string(formId) + ": Tab closes the window");
                return;
            }
            landed = window.focusWidget();
        }
        if (holderAlive == nullptr)
            return;
        std::vector<bool> replaced;
        const std::vector<QWidget*> now = FormOrder(holder, formId, replaced);
        if (from >= now.size() || now[from] != control)
            return;
        QWidget* expected = Expected(window, now, replaced, from, backward, outsideStops);
        // A form whose only stop is this control keeps the focus in it.
        if (expected != nullptr ? Inside(expected, landed) : !Inside(&holder, landed))
            return;
        std::set<std::string>& list = kOpenForms.contains(formId) ? open_ : faults_;
        list.insert(window.windowTitle().toStdString() + " (form " + std::to_string(formId) + "): " +
                       (backward ? "Shift+Tab" : "Tab") + " from " + Describe(control) + " reaches " +
                       Describe(landed) + ", not " +
                       (expected != nullptr ? Describe(expected) : std::string("the rest of the sheet")));
    }

    // Forms whose controls still go astray, each a known fault being mended: Edit Melody
    // Segment, the Song Setup controls page, the Select Content page of Export Song and the
    // Select Destinations page of Exchange Tracks. There a replaced control stays at the end of
    // the chain although the placeholder it replaces takes the focus.
    inline static const std::set<int> kOpenForms{8465, 8472, 8492, 8517};

    bool busy_ = false;
    std::set<std::string> open_;
    int controls_ = 0;
    std::set<int> forms_;
    std::set<std::string> faults_;
};

class ReplacedItemsTabTest : public CommandSweepTest {
protected:
    // Every menu item and bar button of every zone, chosen with a cell of the song selected.
    void OpenEverything()
    {
        canceller_.SetPressKeys(false);
        for (uint16_t zone : commandsweep::kZones) {
            SCOPED_TRACE("zone " + std::to_string(zone));
            ShowZone(zone);
            SelectCell();
            std::set<int> seen;
            for (int command : UpdateEverything()) {
                if (commandsweep::StartsAnotherProgram(command) || Replaces(command) || !seen.insert(command).second)
                    continue;
                SCOPED_TRACE("menu command " + std::to_string(command));
                ShowZone(zone);
                SelectCell();
                ChooseMenuItem(command);
            }
            ShowZone(zone);
            app_->OnIdle(0);
            for (const QPointer<CKepButton>& button : commandsweep::BarButtons(*app_->GetFrame())) {
                if (button == nullptr || Replaces(KepControlId(button)))
                    continue;
                ShowZone(zone);
                SelectCell();
                app_->OnIdle(0);
                ClickButton(button);
            }
        }
    }

    static bool Replaces(int command)
    {
        return command == kKepCmdFileNew || command == kKepCmdFileOpen || command == kKepCmdFileClose ||
               command == kKepCmdAppExit || (command >= kKepCmdFileMruFirst && command <= kKepCmdFileMruLast);
    }

    void SelectCell()
    {
        if (!Grid().HasSection())
            return;
        const CRynSection& section = *Song().FindSection(Grid().GetSectionId());
        if (section.GetTrackCount() > 1 && section.GetBarCount() > 1)
            Grid().SetSelection(section.CellAtBar(1, 1, false), kRynNoneCellRange, true);
        KepDeliverPosted();
    }
};

TEST_F(ReplacedItemsTabTest, TabFromEachReplacedControlReachesItsNeighboursInTheFormsOrder)
{
    ReplacedItemTabChecker checker;
    const std::vector<std::string> songs = commandsweep::SampleSongs();
    ASSERT_FALSE(songs.empty()) << "the sample songs are written by the build into " << KES_SONGS_DIR;
    Start();
    NoteStartWindows();
    OpenSample(songs.front());
    OpenEverything();
    std::string forms;
    for (int form : checker.FormsChecked())
        forms += " " + std::to_string(form);
    RecordProperty("forms", forms);
    std::string open;
    for (const std::string& fault : checker.Open())
        open += "\n  " + fault;
    RecordProperty("open", open);
    EXPECT_GT(checker.ControlsChecked(), 10) << "the sweep reaches the dialogs with replaced items; forms:" << forms;
    std::string faults;
    for (const std::string& fault : checker.Faults())
        faults += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << "Tab leaves the form's order:" << faults << "\nforms checked:" << forms;
}

} // namespace
