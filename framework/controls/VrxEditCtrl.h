#pragma once
#include <QLineEdit>

#include <string>

// Notification codes of the filtered edit control, posted to its owner.
inline constexpr uint16_t KEP_EN_ENTER = 0x302;
inline constexpr uint16_t KEP_EN_ESCAPE = 0x303;
inline constexpr uint16_t KEP_EN_TAB = 0x304;
inline constexpr uint16_t KEP_EN_UP = 0x306;
inline constexpr uint16_t KEP_EN_DOWN = 0x307;
inline constexpr uint16_t KEP_EN_LEFT = 0x308;
inline constexpr uint16_t KEP_EN_RIGHT = 0x309;
inline constexpr uint16_t KEP_EN_DELETE = 0x30A;
inline constexpr uint16_t KEP_EN_BACKSPACE = 0x30B;
inline constexpr uint16_t KEP_EN_HOTCHAR = 0x30C;

// A single-line text box that accepts only some characters, reports "hot" characters as
// they are typed, knows whether the user changed its text since it got the focus, and in
// navigation mode keeps Enter, Escape, Tab and the arrows for itself and reports them, so
// that its owner can move between the cells of a grid. A box that filters (a number or a
// label) selects its whole text when it gets the focus, by a click too, so that what is typed
// replaces it; Ctrl+A selects the whole text of any box.
class CVrxEditCtrl : public QLineEdit {
public:
    enum class Case { Mixed, Upper, Lower };
    explicit CVrxEditCtrl(QWidget* parent = nullptr);

    // Texts in Windows-1252.
    void SetFilter(bool acceptAll, bool acceptDigits, const std::string& allowed, const std::string& forbidden);
    void SetHotChars(const std::string& characters) { hot_ = characters; }
    void SetNavigationMode(bool on) { navigation_ = on; }
    bool IsNavigationMode() const { return navigation_; }
    // Converts what is typed; set before SetFilter, which then lets both forms pass.
    void SetCase(Case letterCase) { case_ = letterCase; }
    bool IsCaretAtEdge(bool start) const { return start ? caretAtStart_ : caretAtEnd_; }
    bool IsModified() const { return modified_; }
    char GetLastHotChar() const { return lastHot_; }
    // False when no number was read: an empty or blank text, or one that does not begin
    // with a decimal number (the value is then left as it was).
    bool GetInt(int32_t& value) const;
    void SetInt(int32_t value);
    std::string GetTextCp() const;
    void SetTextCp(const std::string& text);
    // Whether the filter lets a typed character in.
    bool Accepts(char c) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Notify(uint16_t code);

    bool navigation_ = false;
    bool acceptAll_ = true;
    bool acceptDigits_ = false;
    std::string allowed_;
    std::string forbidden_;
    std::string hot_;
    bool caretAtStart_ = false;
    bool caretAtEnd_ = false;
    bool modified_ = false;
    char lastHot_ = 0;
    bool selectOnPress_ = false;
    Case case_ = Case::Mixed;
};
