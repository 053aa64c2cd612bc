/*
 * Checks that song data travels over the system clipboard as text under private MIME types, one
 * for each registered format. The platform functions are tested directly first, then through the
 * hooks by which the music code reaches them. The tests share the clipboard of the one Qt
 * application, so the hook tests clear it before they start.
 */
#include "music/events/SegmentClipboard.h"
#include "music/song/RynSectionClipboard.h"
#include "platform/ui/KepClipboard.h"
#include "platform/ui/KepClipboardFormats.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Ids are fixed at start, so a process that first pastes a segment gives the formats the same
// ids as one that first copied a section.
TEST(Clipboard, EveryProcessGivesTheFormatsTheSameIds) {
    // The segment format is asked for first on purpose: ids handed out on first use would give it
    // 0xC000 in a process that runs this test alone.
    EXPECT_EQ(KepSegmentClipboardFormat(), 0xC003u);
    EXPECT_EQ(KepScaleClipboardFormat(), 0xC002u);
    EXPECT_EQ(KepChordClipboardFormat(), 0xC001u);
    EXPECT_EQ(KepSectionClipboardFormat(), 0xC000u);
}

TEST(Clipboard, FormatsAreRegisteredOncePerName) {
    const uint32_t section = KepSectionClipboardFormat();
    EXPECT_GE(section, 0xC000u);
    // Registering a known name again must return the id it already has, not a new one.
    EXPECT_EQ(VrxRegisterClipboardFormat("CRynSection"), section);
    EXPECT_NE(KepSegmentClipboardFormat(), section);
    EXPECT_NE(KepChordClipboardFormat(), KepScaleClipboardFormat());
    // 0 means that no format was registered, and an id that belongs to no format has an empty MIME
    // type.
    EXPECT_EQ(VrxRegisterClipboardFormat(""), 0u);
    EXPECT_EQ(VrxClipboardMimeType(KepChordClipboardFormat()), "application/x-kestrova-CRynFormula.Chord");
    EXPECT_EQ(VrxClipboardMimeType(12345), "");
}

TEST(Clipboard, TextTravelsUnderItsOwnMimeTypeOnly) {
    // The single byte \xE9 is not valid UTF-8, so the comparison fails if the text is converted on
    // its way.
    const std::string text = "2,1E0|0,90 3C 64 \xE9";
    ASSERT_TRUE(VrxSetClipboardText(text, KepSectionClipboardFormat()));
    // What another process reads: the system clipboard's data under the format's MIME type.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("application/x-kestrova-CRynSection").toStdString(), text);

    std::string read;
    EXPECT_TRUE(VrxIsClipboardFormat(KepSectionClipboardFormat()));
    EXPECT_TRUE(VrxGetClipboardText(read, KepSectionClipboardFormat()));
    EXPECT_EQ(read, text);
    // Text stored for sections must not be offered to a paste that looks for segments.
    EXPECT_FALSE(VrxIsClipboardFormat(KepSegmentClipboardFormat()));
    EXPECT_FALSE(VrxGetClipboardText(read, KepSegmentClipboardFormat()));
    // An id that was not registered has no MIME type to store the text under, so the call is
    // refused.
    EXPECT_FALSE(VrxSetClipboardText(text, 99));
}

TEST(Clipboard, DataFromElsewhereIsReadUpToItsFirstNul) {
    auto* data = new QMimeData;
    // The length 13 is five characters, the NUL and seven more. Without it the array would end at
    // the NUL and the test would prove nothing.
    data->setData("application/x-kestrova-CRynSegment", QByteArray("3,0|1\0garbage", 13));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    std::string read;
    EXPECT_TRUE(KepGetSegmentClipboard(read));
    EXPECT_EQ(read, "3,0|1");
}

TEST(Clipboard, SegmentHookUsesTheSystemClipboard) {
    // Static storage keeps the table alive for as long as the hook may hold its address.
    static const RynClipboardAccess access{&KepPutSegmentClipboard, &KepGetSegmentClipboard, &KepHasSegmentClipboard};
    RynSetSegmentClipboardAccess(&access);
    // Earlier tests can leave a segment behind, which would make the next check fail.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(RynIsSegmentClipboardText());
    ASSERT_TRUE(RynPutSegmentClipboardText("6,3C0|0,1"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("application/x-kestrova-CRynSegment"), "6,3C0|0,1");
    std::string read;
    EXPECT_TRUE(RynGetSegmentClipboardText(read));
    EXPECT_EQ(read, "6,3C0|0,1");
    // The hook is taken out again so that it does not carry over into later tests.
    RynSetSegmentClipboardAccess(nullptr);
}

TEST(Clipboard, SectionHookUsesTheSystemClipboard) {
    static const RynClipboardAccess access{&KepPutSectionClipboard, &KepGetSectionClipboard, &KepHasSectionClipboard};
    RynSetSectionClipboardAccess(&access);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(IsSectionClipboardAvailable());
    ASSERT_TRUE(RynPutSectionClipboardText("4,1|0,0|Verse"));
    // What another process of the program reads: the system clipboard under the format.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("application/x-kestrova-CRynSection"), "4,1|0,0|Verse");
    EXPECT_FALSE(data->hasFormat("application/x-kestrova-CRynSegment"));
    std::string read;
    EXPECT_TRUE(GetSectionClipboardText(read));
    EXPECT_EQ(read, "4,1|0,0|Verse");
    RynSetSectionClipboardAccess(nullptr);
}

}  // namespace
