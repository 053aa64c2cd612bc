#include "framework/preview/KepPreviewBar.h"

#include "framework/controls/KepButton.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1131;
}  // namespace

namespace {

struct BarButton {
    int id;
    const char* text;
};

// The bar's buttons in their order; the page button's text is set by the preview.
constexpr BarButton kButtons[] = {
    {58116, "&Print..."},  {59113, "Op&tions..."}, {58114, "&Next Page"}, {58115, "Pre&v Page"}, {58113, ""},
    {58117, "Zoom &In"},   {58118, "Zoom &Out"},   {58112, "&Close"},     {57670, "&Help"},
};

// A button's size and the gaps in dialog units, as the bar's template gives them.
constexpr int kButtonWidth = 44;
constexpr int kButtonHeight = 14;
constexpr int kGap = 4;
constexpr int kBarHeight = 18;

} // namespace

CKepPreviewBar::CKepPreviewBar(QWidget* parent) : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 6);
    KepSetControlId(this, kBarId);
    // The preview's bar keeps its raised buttons when the other bars are flat.
    SetAlwaysRaised(true);
    const uint16_t scheme = GetLook().scheme;
    for (const BarButton& entry : kButtons) {
        auto* button = new CKepButton(this);
        button->Create(entry.text, BS_PUSHBUTTON, entry.id);
        button->SetColorScheme(scheme);
        button->SetLayout(1); // the text alone
        buttons_.push_back(button);
    }
    int width = kGap;
    const QFontMetrics metrics(font());
    for (CKepButton* button : buttons_) {
        const int textUnits = (metrics.horizontalAdvance(QString::fromLatin1(button->GetText().c_str())) + 16) * 4 /
                              std::max(1, KepGetDialogBaseUnits().cx);
        width += std::max(kButtonWidth, textUnits) + kGap;
    }
    SetTemplateSize(width, kBarHeight);
    UpdateColors();
}

CKepButton* CKepPreviewBar::GetButton(int id) const
{
    CVrxTraceScope trace(kFileId, 1);
    for (CKepButton* button : buttons_)
        if (KepControlId(button) == id)
            return button;
    return nullptr;
}

bool CKepPreviewBar::PressMnemonic(QChar letter)
{
    CVrxTraceScope trace(kFileId, 5);
    const QChar wanted = letter.toLower();
    std::vector<size_t> holders;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const CKepButton* button = buttons_[i];
        const std::string& text = button->GetText();
        const size_t amp = text.find('&');
        if (amp == std::string::npos || amp + 1 >= text.size() || QChar(text[amp + 1]).toLower() != wanted)
            continue;
        if (button->isEnabled() && button->isVisible())
            holders.push_back(i);
    }
    if (holders.empty())
        return false;
    if (holders.size() == 1) {
        if (command_)
            command_(KepControlId(buttons_[holders.front()]));
        return true;
    }
    // Several buttons hold the letter (Options and Two Page share T): as in a dialog, the focus
    // moves on to the next of them after the focused button, round to the first; none is pressed.
    const auto focused = std::find(buttons_.begin(), buttons_.end(), QApplication::focusWidget());
    const size_t after = focused != buttons_.end() ? size_t(focused - buttons_.begin()) : buttons_.size();
    size_t next = holders.front();
    for (const size_t at : holders) {
        if (focused != buttons_.end() && at > after) {
            next = at;
            break;
        }
    }
    buttons_[next]->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool CKepPreviewBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 2);
    if (code != BN_CLICKED || GetButton(id) == nullptr || !command_)
        return CKepDialogBar::OnCommand(id, code, lParam);
    command_(id);
    return true;
}

void CKepPreviewBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 3);
    LayoutButtons();
    CKepDialogBar::OnSize();
}

void CKepPreviewBar::LayoutButtons()
{
    CVrxTraceScope trace(kFileId, 4);
    const KepSize button = MapDialogUnits(KepSize{kButtonWidth, kButtonHeight});
    const KepSize gap = MapDialogUnits(KepSize{kGap, kGap});
    const QFontMetrics metrics(font());
    int x = gap.cx;
    const int y = std::max(0, (height() - button.cy) / 2);
    for (CKepButton* each : buttons_) {
        const int textWidth = metrics.horizontalAdvance(QString::fromLatin1(each->GetText().c_str())) + 16;
        const int w = std::max(button.cx, textWidth);
        each->setGeometry(x, y, w, button.cy);
        x += w + gap.cx;
    }
}
