#pragma once
#include "framework/windows/KepDialog.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Song Protection: which aspects of a packaged song are protected, and removing the
// protection when its author allowed it (with the author's password when one was set).
class CRynSongProtectionDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8521;
    static constexpr int kMessage = 11662;
    static constexpr int kPassword = 11745;
    static constexpr int kPasswordLabel = 11660;
    static constexpr int kAspects = 11753;
    static constexpr uint32_t kRemovable = 0x10000;
    static constexpr int kMaxWrongPasswords = 3;

    // Compares a typed password with the author's; the song keeps it as a salted check.
    using PasswordCheck = std::function<bool(std::string_view)>;

    explicit CRynSongProtectionDlg(QWidget* parent = nullptr);
    void Setup(const std::string& kindWord, uint32_t flags, bool hasPassword, PasswordCheck check, bool published);
    // The names of the aspects that apply, in their order.
    std::vector<std::string> ListAspects() const;
    // Where the names of count aspects go in an area whose lines are lineHeight apart: down
    // the first column, then from the top of the second once less than a line is left.
    static std::vector<QRect> AspectTextRects(const QRect& area, int lineHeight, int count);
    int GetWrongPasswords() const { return m_wrong; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_kind;
    uint32_t m_flags = 0;
    bool m_hasPassword = false;
    PasswordCheck m_check;
    bool m_published = false;
    bool m_permit = false;
    int m_wrong = 0;
    QRect m_area;
};
