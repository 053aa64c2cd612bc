#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/KepModal.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepKeyboardCues.h"
#include "platform/ui/KepPageWnd.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QShowEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
QString FromCp(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
}  // namespace

KepSheetWnd::KepSheetWnd(const std::string& caption, QWidget* parent) : QDialog(parent) {
    KepKeyboardCues::Watch();
    setWindowTitle(FromCp(caption));
}

KepSheetWnd::~KepSheetWnd() {
    // The pages belong to whoever added them; take them out before Qt deletes children.
    for (const QPointer<KepPageWnd>& weak : pages_) {
        if (KepPageWnd* page = weak.data(); page != nullptr && page->parent() != nullptr)
            page->setParent(nullptr);
    }
}

void KepSheetWnd::AddPage(KepPageWnd* page) {
    if (page == nullptr)
        return;
    pages_.push_back(page);
    page->Attach(this);
    if (page->GetCaption().empty())
        page->caption_ = KepForms::Title(page->GetDialogId());
    if (built_) {
        stack_->addWidget(page);
        tabs_->addTab(FromCp(page->GetCaption()));
        if (isWindow() && isVisible())
            HoldSize();
    }
}

bool KepSheetWnd::RemovePage(int index) {
    KepPageWnd* page = GetPage(index);
    if (index < 0 || index >= GetPageCount() || index == active_)
        return false;
    if (built_) {
        if (page != nullptr)
            stack_->removeWidget(page);
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(index);
    }
    if (page != nullptr) {
        page->setParent(nullptr);
        page->hide();
        page->sheet_ = nullptr;
    }
    pages_.erase(pages_.begin() + index);
    if (active_ > index)
        --active_;
    return true;
}

KepPageWnd* KepSheetWnd::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return pages_[static_cast<size_t>(index)].data();
}

int KepSheetWnd::GetPageIndex(const KepPageWnd* page) const {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].data() == page)
            return static_cast<int>(i);
    }
    return -1;
}

KepPageWnd* KepSheetWnd::GetActivePage() const { return GetPage(active_); }

int KepSheetWnd::IndexOfForm(int formId) const {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (const KepPageWnd* page = pages_[i].data(); page != nullptr && page->GetDialogId() == formId)
            return static_cast<int>(i);
    }
    return -1;
}

bool KepSheetWnd::Build() {
    if (built_)
        return true;
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    // Each tab as wide as its caption, from the left, not stretched across the sheet.
    tabs_->setExpanding(false);
    tabs_->setVisible(!wizard_);
    stack_ = new QStackedWidget(this);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto addButton = [&](int id, const char* text) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        KepSetControlId(button, id);
        // The button with the focus is the one Enter presses (Cancel cancels, Apply applies);
        // elsewhere Enter is the default's.
        button->setAutoDefault(true);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this,
                [this, id] { WindowProc(WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0); });
        row->addWidget(button);
        buttons_.push_back(button);
        return button;
    };
    if (wizard_) {
        addButton(ID_WIZBACK, "< &Back");
        addButton(ID_WIZNEXT, "&Next >")->setDefault(true);
        addButton(ID_WIZFINISH, "Finish")->hide();
        addButton(IDCANCEL, "Cancel");
    } else {
        addButton(IDOK, "OK")->setDefault(true);
        addButton(IDCANCEL, "Cancel");
        addButton(ID_APPLY_NOW, "&Apply")->setEnabled(false);
    }
    addButton(IDHELP, "Help")->hide();
    layout->addLayout(row);
    for (const QPointer<KepPageWnd>& weak : pages_) {
        KepPageWnd* page = weak.data();
        if (page == nullptr)
            continue;
        stack_->addWidget(page);
        tabs_->addTab(FromCp(page->GetCaption()));
    }
    // Clicks and the arrow keys both change the tab bar's current tab;
    // the page follows, or the bar goes back when the page shown refuses to be left.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index != active_ && active_ >= 0 && !SetActivePage(index)) {
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(active_);
        }
    });
    // Ctrl+Tab and Ctrl+Page Down show the next page, Ctrl+Shift+Tab and Ctrl+Page Up the one
    // before, from whichever control has the focus, round from the last page to the first.
    if (!wizard_) {
        const auto step = [this](int by) {
            const int count = GetPageCount();
            if (count > 1 && active_ >= 0)
                SetActivePage((active_ + by + count) % count);
        };
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
            connect(new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut), &QShortcut::activated,
                    this, [step] { step(1); });
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
            connect(new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut), &QShortcut::activated,
                    this, [step] { step(-1); });
    }
    built_ = true;
    return true;
}

bool KepSheetWnd::SetActivePage(int index) {
    KepPageWnd* target = GetPage(index);
    if (target == nullptr || !Build())
        return false;
    KepPageWnd* current = GetActivePage();
    if (current != nullptr && current != target && !current->OnKillActive()) {
        tabs_->setCurrentIndex(active_);
        return false;
    }
    if (!target->Build(this))
        return false;
    PlaceButtonsLast();
    active_ = index;
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
    stack_->setCurrentWidget(target);
    target->OnSetActive();
    return true;
}

// A page builds its controls after the buttons exist; Tab goes from the tabs through the
// page's controls and then to the buttons, as the sheet shows them. The buttons follow the last
// control that takes the focus: Qt keeps no tab order after a label or another control without it.
void KepSheetWnd::PlaceButtonsLast() {
    QWidget* last = stack_;
    for (QWidget* widget = stack_->nextInFocusChain(); widget != stack_; widget = widget->nextInFocusChain()) {
        if (stack_->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    }
    for (QPushButton* button : buttons_) {
        QWidget::setTabOrder(last, button);
        last = button;
    }
}

void KepSheetWnd::SetWizardButtons(uint32_t flags) {
    wizardButtons_ = flags;
    if (!built_ || !wizard_)
        return;
    QPushButton* back = GetButton(ID_WIZBACK);
    QPushButton* next = GetButton(ID_WIZNEXT);
    QPushButton* finish = GetButton(ID_WIZFINISH);
    QWidget* focused = focusWidget();
    const bool stepButtonFocused = focused != nullptr && (focused == back || focused == next || focused == finish);
    back->setEnabled((flags & PSWIZB_BACK) != 0);
    const bool finishes = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    next->setVisible(!finishes);
    next->setEnabled((flags & PSWIZB_NEXT) != 0);
    finish->setVisible(finishes);
    finish->setEnabled((flags & PSWIZB_FINISH) != 0);
    (finishes ? finish : next)->setDefault(true);
    // A step button that greys or hides while it has the focus passes the focus on to the next
    // button, which may be Cancel: the focus goes to Next or Finish instead, or, when that one is
    // grey, to the wizard itself, where Enter presses the grey default and so does nothing.
    if (stepButtonFocused && !(focused->isEnabled() && focused->isVisibleTo(this)))
        FocusDefaultButton(nullptr);
}

void KepSheetWnd::ShowHelpButton(bool show) {
    Build();
    GetButton(IDHELP)->setVisible(show);
}

void KepSheetWnd::CancelToClose() {
    Build();
    // Cancel can no longer take back what was applied: it reads Close, and closes the sheet
    // keeping it. OK stays OK.
    if (QPushButton* cancel = GetButton(IDCANCEL)) {
        cancel->setText(QStringLiteral("Close"));
        cancel->setEnabled(true);
    }
    closeOnly_ = true;
}

bool KepSheetWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (button != nullptr && button->isEnabled() && !shortcut->isAmbiguous() && !button->hasFocus())
            button->setFocus(Qt::ShortcutFocusReason);
    }
    return QDialog::eventFilter(watched, event);
}

void KepSheetWnd::DisableButton(QPushButton* button) {
    if (button == nullptr || !button->isEnabled())
        return;
    if (button->hasFocus())
        FocusDefaultButton(button);
    button->setEnabled(false);
}

void KepSheetWnd::FocusDefaultButton(const QPushButton* leaving) {
    // The focused button is the default for now (autoDefault), so the sheet's own default is
    // found by its id: OK, or a wizard's Finish or Next, whichever is shown and enabled.
    for (const int id : {IDOK, ID_WIZFINISH, ID_WIZNEXT}) {
        QPushButton* other = GetButton(id);
        if (other != nullptr && other != leaving && other->isEnabled() && other->isVisibleTo(this)) {
            other->setFocus();
            return;
        }
    }
    setFocus();
}

void KepSheetWnd::SetTitle(const std::string& caption) { setWindowTitle(FromCp(caption)); }

int KepSheetWnd::DoModal() {
    Build();
    result_ = 0;
    OnInitDialog();
    if (active_ < 0 && !SetActivePage(0) && GetPageCount() > 0)
        return -1;
    KepExecModal(*this);
    return result_;
}

void KepSheetWnd::EndDialog(int result) {
    result_ = result;
    done(result);
}

QPushButton* KepSheetWnd::GetButton(int id) const {
    for (QPushButton* button : buttons_) {
        if (KepControlId(button) == id)
            return button;
    }
    return nullptr;
}

bool KepSheetWnd::PressButton(int id) {
    QPushButton* button = GetButton(id);
    if (button == nullptr || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool KepSheetWnd::Apply() {
    KepPageWnd* current = GetActivePage();
    if (current != nullptr && !current->OnKillActive())
        return false;
    for (size_t i = 0; i < pages_.size(); ++i) {
        KepPageWnd* page = pages_[i].data();
        if (page != nullptr && page->HasWindow() && !page->OnApply()) {
            SetActivePage(static_cast<int>(i));
            return false;
        }
        if (i >= pages_.size())
            break;
    }
    for (const QPointer<KepPageWnd>& weak : pages_) {
        if (KepPageWnd* page = weak.data())
            page->modified_ = false;
    }
    UpdateApply();
    return true;
}

void KepSheetWnd::UpdateApply() {
    QPushButton* apply = GetButton(ID_APPLY_NOW);
    if (apply == nullptr)
        return;
    bool any = false;
    for (const QPointer<KepPageWnd>& weak : pages_) {
        const KepPageWnd* page = weak.data();
        any = any || (page != nullptr && page->IsModifiedState());
    }
    if (any)
        apply->setEnabled(true);
    else
        DisableButton(apply);
}

void KepSheetWnd::UpdateCaption(KepPageWnd* page) {
    const int index = GetPageIndex(page);
    if (built_ && index >= 0)
        tabs_->setTabText(index, FromCp(page->GetCaption()));
}

LRESULT KepSheetWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        return OnCommand(LoWord(wParam), HiWord(wParam), lParam) ? 1 : 0;
    return OnMessage(message, wParam, lParam);
}

bool KepSheetWnd::OnInitDialog() { return true; }

bool KepSheetWnd::OnCommand(int id, uint16_t code, LPARAM) {
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDOK: OnOKButton(); return true;
    case IDCANCEL: OnCancelButton(); return true;
    case ID_APPLY_NOW: Apply(); return true;
    case ID_WIZBACK: OnBack(); return true;
    case ID_WIZNEXT: OnNext(); return true;
    case ID_WIZFINISH: OnFinish(); return true;
    case IDHELP: WindowProc(WM_COMMANDHELP, 0, 0); return true;
    default: return false;
    }
}

LRESULT KepSheetWnd::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }

void KepSheetWnd::OnOKButton() {
    if (Apply())
        EndDialog(IDOK);
}

void KepSheetWnd::OnCancelButton() {
    for (const QPointer<KepPageWnd>& weak : pages_) {
        KepPageWnd* page = weak.data();
        if (page != nullptr && page->HasWindow())
            page->OnCancel();
    }
    EndDialog(IDCANCEL);
}

void KepSheetWnd::ResizeSheet(const QSize& size) {
    if (isWindow() && isVisible())
        setFixedSize(size);
    else
        resize(size);
}

void KepSheetWnd::HoldSize() {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout() != nullptr)
        layout()->activate();
    setFixedSize(size().expandedTo(sizeHint()));
}

void KepSheetWnd::showEvent(QShowEvent* event) {
    // Held before the window is mapped, so the window manager draws the frame without a
    // sizing border or maximise button from the start.
    if (isWindow())
        HoldSize();
    KepKeyboardCues::ShowFor(this);
    QDialog::showEvent(event);
}

void KepSheetWnd::reject() {
    // Once the changes are final, Escape and the close box still close the sheet as Cancel
    // would: what was applied stays.
    QPushButton* cancel = GetButton(IDCANCEL);
    if (cancel == nullptr || cancel->isEnabled() || closeOnly_)
        OnCancelButton();
}

void KepSheetWnd::OnNext() {
    KepPageWnd* current = GetActivePage();
    if (current == nullptr)
        return;
    const LRESULT to = current->OnWizardNext();
    if (to == -1)
        return;
    SetActivePage(to == 0 ? active_ + 1 : IndexOfForm(static_cast<int>(to)));
}

void KepSheetWnd::OnBack() {
    KepPageWnd* current = GetActivePage();
    if (current == nullptr)
        return;
    const LRESULT to = current->OnWizardBack();
    if (to == -1)
        return;
    SetActivePage(to == 0 ? active_ - 1 : IndexOfForm(static_cast<int>(to)));
}

void KepSheetWnd::OnFinish() {
    KepPageWnd* current = GetActivePage();
    if (current != nullptr && !current->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}
