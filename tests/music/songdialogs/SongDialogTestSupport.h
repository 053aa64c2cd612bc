#pragma once
#include "music/events/SegmentEventKinds.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/windows/DialogTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

// Answers the song dialogs' messages with OK and keeps their ids (shown); the percent display
// option (general item 208) is on unless a test turns it off.
class SongDialogHost : public DialogMessageHost {
public:
    int32_t GetGeneralItem(int itemId, int32_t fallback) override { return itemId == 208 ? percent : fallback; }

    int32_t percent = 1;
};

// The owner's control with the id; the test fails when there is none of that class.
template <class Control> Control* Item(const QWidget& owner, int id)
{
    auto* control = qobject_cast<Control*>(KepGetDlgItem(&owner, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The song dialogs on their own: the segment event kinds registered, the program's forms and a host.
class SongDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterSegmentEventKindsOnce();
            return true;
        }();
        (void)registered;
        UseProgramForms();
    }

    SongDialogHost m_host;
};
