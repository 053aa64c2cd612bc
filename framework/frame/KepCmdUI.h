#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CKepCmdTarget;

// A command's state as an update handler reports it, recorded instead of applied to a
// menu item: bars, panels and dialogs read it and show it in their own controls. Besides
// enabled, check, radio and text it carries a colour and a choice list with a version
// stamp, so a control refills its list only when the list changed.
class CKepCmdUI {
public:
    CKepCmdUI() = default;
    explicit CKepCmdUI(int id, void* other = nullptr) : m_nID(id), m_pOther(other) {}
    virtual ~CKepCmdUI() = default;
    CKepCmdUI(const CKepCmdUI&) = delete;
    CKepCmdUI& operator=(const CKepCmdUI&) = delete;

    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const char* text);
    void SetText(const std::string& text) { SetText(text.c_str()); }

    // Asks the target's update handler; when none enables or disables the command and
    // disableIfNoHandler is set, the command is enabled exactly when a handler runs it.
    // True when an update handler answered.
    bool DoUpdate(CKepCmdTarget& target, bool disableIfNoHandler);

    bool GetEnabled() const { return enabled_; }
    int GetCheck() const { return check_; }
    bool GetRadio() const { return radio_; }
    const std::string& GetText() const { return text_; }
    int32_t GetColor() const { return color_; }
    void SetColor(int32_t color) { color_ = color; }
    const std::vector<std::string>& GetList() const { return list_; }
    int GetListCount() const { return static_cast<int>(list_.size()); }
    int32_t GetListStamp() const { return listStamp_; }
    void SetListStamp(int32_t stamp) { listStamp_ = stamp; }
    void SetList(const std::vector<std::string>& list) { list_ = list; }
    bool IsEnableChanged() const { return m_bEnableChanged; }

    int m_nID = 0;
    // What shows the command, when the handler may need it: the QAction of a menu item or
    // the QWidget of a control; null for neither.
    void* m_pOther = nullptr;

private:
    bool m_bEnableChanged = false;
    bool enabled_ = false;
    int check_ = 0;
    bool radio_ = false;
    std::string text_;
    int32_t listStamp_ = 0;
    std::vector<std::string> list_;
    int32_t color_ = -1;
};
