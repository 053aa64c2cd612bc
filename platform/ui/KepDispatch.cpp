#include "platform/ui/KepDispatch.h"

#include "platform/ui/KepMessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// A queued numbered message. It travels to a mailbox object of the layer, which checks
// that the target still exists before handing it over.
class KepPostedMessage : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    KepPostedMessage(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam)
        : QEvent(Kind()), target_(target), message_(message), wParam_(wParam), lParam_(lParam) {}
    QPointer<QObject> target_;
    uint32_t message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

int g_pending = 0;  // messages posted and not yet delivered

class KepMailbox : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != KepPostedMessage::Kind())
            return QObject::event(e);
        auto* posted = static_cast<KepPostedMessage*>(e);
        --g_pending;
        if (!posted->target_.isNull())
            KepSendMessage(posted->target_.data(), posted->message_, posted->wParam_, posted->lParam_);
        return true;
    }
};

KepMailbox* Mailbox() {
    // One per process, living in the thread that first posts (the user-interface thread).
    static KepMailbox* mailbox = new KepMailbox;
    return mailbox;
}

// Puts second right after first in the tab order. Qt takes second as already in place when only
// widgets that take no focus (group boxes, statics still to be replaced) stand between the two,
// and leaves it there; a control later put in one of those statics would then come before it.
// Those widgets take the focus for the move only. A widget that passes its focus on (the inside
// of a text box of several lines) sets its proxy's policy along with its own: the proxies get
// back the policy they had before.
void PlaceInTabOrderAfter(QWidget* first, QWidget* second) {
    std::vector<QWidget*> lifted;
    for (QWidget* widget = first->nextInFocusChain(); widget != nullptr && widget != second && widget != first;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() == Qt::NoFocus)
            lifted.push_back(widget);
    }
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> proxies;
    for (QWidget* widget : lifted)
        if (QWidget* proxy = widget->focusProxy())
            proxies.emplace_back(proxy, proxy->focusPolicy());
    for (QWidget* widget : lifted)
        widget->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(first, second);
    for (QWidget* widget : lifted)
        widget->setFocusPolicy(Qt::NoFocus);
    for (const auto& [proxy, policy] : proxies)
        proxy->setFocusPolicy(policy);
}

}  // namespace

LRESULT KepSendMessage(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam) {
    auto* handler = dynamic_cast<KepMessageTarget*>(target);
    if (handler == nullptr)
        return 0;
    return handler->WindowProc(message, wParam, lParam);
}

bool KepPostMessage(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr)
        return false;
    ++g_pending;
    QCoreApplication::postEvent(Mailbox(), new KepPostedMessage(target, message, wParam, lParam));
    return true;
}

void KepDeliverPosted() {
    // Messages posted while delivering are delivered too, until none is left.
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        QCoreApplication::sendPostedEvents(Mailbox(), KepPostedMessage::Kind());
        any = g_pending > 0;
        if (!any)
            break;
    }
}

int KepControlId(const QWidget* control) {
    if (control == nullptr)
        return 0;
    bool ok = false;
    const int id = control->objectName().toInt(&ok);
    return ok ? id : 0;
}

void KepSetControlId(QWidget* control, int id) {
    if (control != nullptr)
        control->setObjectName(QString::number(id));
}

QWidget* KepGetDlgItem(const QWidget* parent, int id) {
    if (parent == nullptr)
        return nullptr;
    return parent->findChild<QWidget*>(QString::number(id), Qt::FindChildrenRecursively);
}

bool KepReplaceDlgItem(const QWidget* parent, int id, QWidget* replacement) {
    QWidget* item = KepGetDlgItem(parent, id);
    if (item == nullptr || replacement == nullptr)
        return false;
    replacement->setParent(item->parentWidget());
    replacement->setGeometry(item->geometry());
    KepSetControlId(replacement, id);
    replacement->stackUnder(item);
    // The replacement takes the item's place in the tab order. A placeholder that takes no
    // focus (a static) would leave it at the end of the chain, as the tab order is set only
    // between widgets that take focus; the placeholder is deleted at once.
    if (item->focusPolicy() == Qt::NoFocus)
        item->setFocusPolicy(Qt::TabFocus);
    // The controls inside the replacement (an edit of a composite control, a grid's cells) come
    // along in their own order; left behind at the end, Tab from them would leave the form.
    std::vector<QWidget*> inner;
    const QWidget* window = replacement->window();
    QWidget* widget = window->nextInFocusChain();
    for (int guard = 0; widget != nullptr && widget != window && guard < 100000; ++guard) {
        if (widget != replacement && replacement->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus)
            inner.push_back(widget);
        widget = widget->nextInFocusChain();
    }
    QWidget* last = item;
    if (replacement->focusPolicy() != Qt::NoFocus) {
        PlaceInTabOrderAfter(item, replacement);
        last = replacement;
    }
    for (QWidget* child : inner) {
        PlaceInTabOrderAfter(last, child);
        last = child;
    }
    delete item;
    replacement->show();
    return true;
}

QWidget* KepOwnerOf(const QWidget* control) {
    if (control == nullptr)
        return nullptr;
    // Forms put controls inside plain container widgets, which the owner encloses.
    for (QWidget* owner = control->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
        if (dynamic_cast<KepMessageTarget*>(owner) != nullptr)
            return owner;
    }
    return nullptr;
}

LRESULT KepNotifyParent(QWidget* control, uint16_t code) {
    QWidget* owner = KepOwnerOf(control);
    if (owner == nullptr)
        return 0;
    const auto id = static_cast<uint16_t>(KepControlId(control));
    return KepSendMessage(owner, WM_COMMAND, MakeWParam(id, code), reinterpret_cast<LPARAM>(control));
}

bool KepPostNotify(QWidget* control, uint16_t code) {
    QWidget* owner = KepOwnerOf(control);
    if (owner == nullptr)
        return false;
    const auto id = static_cast<uint16_t>(KepControlId(control));
    return KepPostMessage(owner, WM_COMMAND, MakeWParam(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT KepSendCommand(QObject* target, int commandId, uint16_t code) {
    return KepSendMessage(target, WM_COMMAND, MakeWParam(static_cast<uint16_t>(commandId), code), 0);
}
