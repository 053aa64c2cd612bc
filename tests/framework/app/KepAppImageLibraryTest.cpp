#include "framework/app/KepApp.h"
#include "framework/controls/KepDisplayPage.h"
#include "framework/document/KepDoc.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepForms.h"
#include "platform/vrimage/Vrimage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "tests/support/TestData.h"

namespace {

constexpr uint16_t kTopicBackground = 104;
constexpr uint16_t kTopicContext = 2;

class LibraryApp : public CKepApp {
public:
    LibraryApp() : CKepApp("Kestrova Test") {}

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

std::string Description(uint16_t id)
{
    char text[20];
    Vri_GetDescription(id, text, 20);
    return text;
}

class ImageLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A first group registers the framework's element definitions.
        const CKepDisplaySettings group;
        CKepDisplaySettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {kTopicBackground, 105};
        CKepDisplaySettings::RegisterElementOrder(2, kOrder, "Topic Background|Topic Text", "|Text");
    }
    static void TearDownTestSuite() { CKepDisplaySettings::ResetOrderForTest(); }
    void SetUp() override { KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"}); }

    static CKepDisplayElement Defaults()
    {
        CKepDisplayElement element(kTopicBackground);
        element.SetFromDef(*CKepDisplaySettings::GetElementDef(kTopicBackground));
        return element;
    }
};

// While the program runs, a background whose image context has a picture starts with it, and a
// stored element naming one of the library's pictures is taken as it stands.
TEST_F(ImageLibraryTest, BackgroundsTakeTheirPicturesFromTheLibraryWhileTheProgramRuns)
{
    EXPECT_EQ(Defaults().GetImage(), 0) << "no program, no library";
    const uint16_t parchment = Vri_GetContextImageID(1, kTopicContext);
    ASSERT_NE(parchment, 0);
    {
        LibraryApp app;
        EXPECT_EQ(Defaults().GetImage(), parchment);

        const KepDisplayElementDef& def = *CKepDisplaySettings::GetElementDef(kTopicBackground);
        CKepDisplayElement chosen(kTopicBackground);
        chosen.SetImage(Vri_GetImageID(0, 0));
        CKepDisplayElement read(kTopicBackground);
        EXPECT_TRUE(read.ReadText(chosen.ToText(), def));
        EXPECT_EQ(read.GetImage(), Vri_GetImageID(0, 0));
        chosen.SetImage(4242);
        EXPECT_FALSE(read.ReadText(chosen.ToText(), def)) << "a picture the library lacks";
        EXPECT_EQ(read.GetImage(), parchment) << "refused: the element's defaults";
    }
    EXPECT_EQ(Defaults().GetImage(), 0);
}

// The Display page lists the library's pictures, kind 1 before kind 0, and a background's
// Graphic Image switch moves between its context's picture and its colour.
TEST_F(ImageLibraryTest, TheDisplayPageOffersTheLibrarysPictures)
{
    LibraryApp app;
    CKepDisplaySettings settings;
    settings.Init(0, 0);
    CKepDisplayPage page(&settings);
    CKepPropertySheet sheet("Options");
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    ASSERT_EQ(page.GetCurrentElement(), kTopicBackground);

    auto* images = qobject_cast<QComboBox*>(page.GetDlgItem(CKepDisplayPage::kImage));
    auto* useImage = qobject_cast<QAbstractButton*>(page.GetDlgItem(CKepDisplayPage::kUseImage));
    ASSERT_NE(images, nullptr);
    ASSERT_NE(useImage, nullptr);
    const int first = Vri_GetCount(1);
    ASSERT_EQ(images->count(), first + Vri_GetCount(0));
    EXPECT_EQ(images->itemText(0).toStdString(), " " + Description(Vri_GetImageID(1, 0)));
    EXPECT_EQ(images->itemData(first).toInt(), Vri_GetImageID(0, 0));
    EXPECT_EQ(images->itemText(first).toStdString(), " " + Description(Vri_GetImageID(0, 0)));

    // The element starts with its context's picture, selected in the enabled list.
    const uint16_t parchment = Vri_GetContextImageID(1, kTopicContext);
    EXPECT_TRUE(useImage->isChecked());
    EXPECT_TRUE(images->isEnabled());
    EXPECT_EQ(images->currentData().toInt(), parchment);
    EXPECT_FALSE(page.GetDlgItem(CKepDisplayPage::kColor)->isEnabled());

    // Another picture from the list.
    images->setCurrentIndex(first);
    emit images->activated(first);
    EXPECT_EQ(settings.GetElement(kTopicBackground)->GetImage(), Vri_GetImageID(0, 0));
    EXPECT_TRUE(page.IsModified());

    // Cleared: the default colour, no picture; ticked again: the context's picture.
    useImage->click();
    EXPECT_EQ(settings.GetElement(kTopicBackground)->GetImage(), 0);
    EXPECT_EQ(settings.GetElement(kTopicBackground)->GetColor(), 0xEEFFFFu);
    EXPECT_FALSE(images->isEnabled());
    EXPECT_TRUE(page.GetDlgItem(CKepDisplayPage::kColor)->isEnabled());
    useImage->click();
    EXPECT_TRUE(useImage->isChecked());
    EXPECT_EQ(settings.GetElement(kTopicBackground)->GetImage(), parchment);
    EXPECT_EQ(settings.GetElement(kTopicBackground)->GetColor(), 0u);
    EXPECT_EQ(images->currentData().toInt(), parchment);
}

} // namespace
