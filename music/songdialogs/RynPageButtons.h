#pragma once
#include <cstdint>
#include <vector>

class CKepButton;
class CKepPropertyPage;
class QWidget;

// The picture buttons of the import and exchange wizard pages.
namespace RynPageButtons {
// Puts picture buttons in place of the page's form buttons, each with its caption as its
// tooltip; the toggles among them can then be shown pressed. The page owns the buttons.
void Setup(CKepPropertyPage& page, const std::vector<int>& ids, const std::vector<uint32_t>& images,
           const std::vector<int>& toggles);
// Enables a page's button and shows a toggle pressed or released.
void Set(QWidget* item, bool enabled, bool pressed);
}  // namespace RynPageButtons
