// The help the installation ships: a page for every topic the program can ask for, every
// link of every page leading somewhere, and the contents page leading to every page.
#include "app/shell/GeneralPage.h"
#include "app/shell/HelpManager.h"
#include "app/shell/KestrovaMenus.h"
#include "platform/resources/KepResources.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two steps up from the test data folder: /src/tests/data gives /src. The macro's path must not
// end in a slash, since the first step would then remove only that slash.
const fs::path kSourceRoot = fs::path(KES_TEST_DATA).parent_path().parent_path();
// This must stay below kSourceRoot, because constants of one source file are initialised in the
// order they are written.
const fs::path kHelp = kSourceRoot / "app/resources/help";

// Reads the whole file byte for byte. A file that cannot be opened gives an empty text and no
// error, so callers notice a missing page by the title or word they do not find in it.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the pages into memory, keyed by bare file name, which is also the form links between pages
// use. Subfolders are not entered. A missing help folder makes the directory iterator throw, which
// fails the calling test instead of giving an empty map.
std::map<std::string, std::string> Pages()
{
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(kHelp)) {
        // Pictures and style sheets lie outside the page checks; they are looked at only as the
        // targets of links.
        if (entry.path().extension() == ".html")
            pages[entry.path().filename().string()] = ReadText(entry.path());
    }
    return pages;
}

// Every value of an attribute in a page: href="..." or src="...", in any letter case.
// A plain scan rather than std::regex, whose inlined matcher GCC's sanitizer builds report as
// reading uninitialised state.
std::vector<std::string> Attributes(const std::string& html, const char* name)
{
    // The search runs on a lower-case copy of the same length, so a position found there is valid
    // in the original. Values are cut from the original, because file names and anchors must keep
    // their letter case.
    std::string lower(html);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string key(name);
    std::vector<std::string> values;
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
        // The name may be the tail of a longer word, as src is in "mysrc"; that is another
        // attribute or plain text.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_'))
            continue;
        // White space is allowed on both sides of the equals sign. A name without an equals sign
        // and a double quote after it is passed over, so the word "src" in running text gives no
        // value.
        size_t i = lower.find_first_not_of(" \t\r\n", at + key.size());
        if (i == std::string::npos || lower[i] != '=')
            continue;
        i = lower.find_first_not_of(" \t\r\n", i + 1);
        if (i == std::string::npos || lower[i] != '"')
            continue;
        const size_t end = html.find('"', i + 1);
        // With no closing quote in the rest of the page, no later attribute can be complete
        // either, so the scan ends here.
        if (end == std::string::npos)
            break;
        values.push_back(html.substr(i + 1, end - i - 1));
    }
    return values;
}

// Every topic the program can ask its help for: each dialog and page in every help context
// it gives (the dialogs that have forms, the ranges of dialog ids and whatever new ones
// answer), each zone, and the topics of the Help menu's commands.
std::set<uint32_t> TopicsInUse()
{
    // Asks the help manager itself instead of keeping a list, so a topic newly given to a dialog,
    // zone or command is picked up without a change here. The result is a set, because many
    // dialogs and contexts share a topic.
    CHelpManager help("kestrova");
    std::set<uint32_t> topics;
    std::set<uint32_t> dialogs;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "app/resources/dialogs")) {
        // The file name without its extension is the dialog's number. A .ui file whose name does
        // not start with digits makes stoul throw, which fails the test.
        if (entry.path().extension() == ".ui")
            dialogs.insert(uint32_t(std::stoul(entry.path().stem().string())));
    }
    // Goes through the 16-bit ids one by one, so that dialogs without a form file are asked about
    // too. Ids already taken from the form files are merged by the set.
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        dialogs.insert(id);
    for (const uint32_t dialog : dialogs) {
        // The context is the mode a dialog or page was opened in, and one dialog can have a
        // different topic in each. A new context value has to be added to this list, or the topics
        // reached only through it are not checked.
        for (const uint16_t context : {0, 1, 2, 3, 4, 5, 6, 7, 8, 101, 201, 202, 203, 204}) {
            // Topic 0 means that there is no help for this pair, which is the answer for most of
            // the ids tried.
            if (const uint32_t topic = help.GetDialogTopic(dialog, context); topic != 0)
                topics.insert(topic);
        }
    }
    // The counter is wider than the zone number on purpose: a 16-bit counter would wrap from 65535
    // to 0 and the loop would not end.
    for (uint32_t zone = 0; zone <= 0xFFFF; ++zone) {
        if (const uint32_t topic = help.GetZoneTopic(uint16_t(zone)); topic != 0)
            topics.insert(topic);
    }
    for (int command = 58528; command <= 58559; ++command) {
        // Both outputs start afresh for each command, so an answer left from the previous one
        // cannot be mistaken for this one's.
        uint32_t kind = 0;
        uint64_t data = 0;
        // Only commands that open a topic carry a topic number in data. For another kind the value
        // means something else and must not enter the set.
        if (help.GetHelpFileCommand(kind, data, command) && kind == kKepHelpTopic)
            topics.insert(uint32_t(data));
    }
    return topics;
}

TEST(HelpPages, EveryTopicInUseHasAPageWithATitle)
{
    const std::map<std::string, std::string> pages = Pages();
    const std::set<uint32_t> topics = TopicsInUse();
    // Without this floor, a help manager that answered 0 to everything would leave the loop below
    // empty and the test would pass.
    EXPECT_GT(topics.size(), 100u);
    for (const uint32_t topic : topics) {
        const std::string file = "topic" + std::to_string(topic) + ".html";
        const auto page = pages.find(file);
        // A missing page is reported and the loop goes on, so that one run lists the missing pages
        // together. The iterator must not be used in this case.
        if (page == pages.end()) {
            ADD_FAILURE() << "no page " << file << " for topic " << topic;
            continue;
        }
        EXPECT_NE(page->second.find("<title>"), std::string::npos) << file;
        // An empty title element would satisfy the check before it, so it is ruled out separately.
        EXPECT_EQ(page->second.find("<title></title>"), std::string::npos) << file;
    }
}

// A dialog's Help opens a page about that dialog, in the mode it was opened in: titled after it
// and naming its controls.
TEST(HelpPages, ADialogsHelpPageIsAboutThatDialog)
{
    // One row says which page a dialog must open in one context. The same dialog can appear more
    // than once: 8514 is "Network options" in context 0 and "Network login" in context 1. The list
    // of absent words defaults to empty, so rows leave it out unless the page must avoid a
    // wording.
    struct Case {
        uint32_t dialog;
        uint16_t context;
        const char* title;
        std::vector<std::string> words;
        std::vector<std::string> absent = {};
    };
    // Words are compared with the raw page source, letter case included. A label with angle
    // brackets is therefore written with its HTML escapes, and a word can include a closing tag:
    // for the network login this asks for a label ending in "Login", which "Login Email" alone
    // would not satisfy.
    const Case cases[] = {
        {8453, 0, "Note names", {"Black Keys", "Note Order", "Middle C", "C4 or C5", "Degree Note Names"}, {"C3"}},
        {8461, 0, "Playing level", {"Beginner", "Intermediate", "Advanced"}},
        {8532, 0, "Default style", {"style"}},
        {8454, 0, "Metronome", {"Play Beats", "Play Accents", "Silent", "Time Signature", "Stop"}},
        {8487, 0, "Guitar chord", {"Play Chordshape", "Matching Chords", "Inversion", "Update", "Interactive Sounds"}},
        {8514, 0, "Network options", {"Login Email", "Remember Password", "Multiple Users"}},
        {8514, 1, "Network login", {"Login Email", "Remember Password", "Login</b>"}},
        {8501, 0, "Next chord", {"Prior Chord", "Highlight", "Same Sizes", "Play Change", "Update Move", "Interactive Sounds"}},
        {8496, 1, "Record a chord", {"Capture On", "Clear Capture", "Enforce Required Degrees", "Inversion", "Interactive Sounds"}},
        {8496, 0, "Record a scale", {"Capture On", "Clear Capture", "Update", "Interactive Sounds"}},
        {8457, 0, "Chord synonyms", {"Original :", "Synonyms :", "Original Chord", "Synonym Chord", "Copy Chord"}},
        {8458, 0, "Scale synonyms", {"Original :", "Synonyms :", "Original Scale", "Play Scale", "(I)"}},
        {8455, 1, "Notes to chords", {"Clear Notes", "Play Notes", "Enforce Required Degrees", "Relations of Chord", "Update", "Interactive Sounds"}},
        {8455, 0, "Notes to scales", {"Clear Notes", "Found", "Hide Synonym Scales", "Copy Scale", "Interactive Sounds"}},
        {8503, 0, "Adjust: operation", {"Velocitize Events", "Normalize Events", "Stretch Events"}},
        {8502, 0, "Adjust: selection", {"All Tracks", "Track Only", "Span"}},
        {8504, 0, "Transpose", {"(by interval)", "From", "(none)"}},
        {8505, 0, "Velocitize", {"Rescale", "Gradient", "Maximum", "Velocity Variance"}},
        {8509, 0, "Quantize", {"Nearest", "Locations", "Durations", "At Segment Limits"}},
        {8508, 0, "Humanize", {"Variance", "Preserve Sequence", "Preserve Overlaps"}},
        {8507, 0, "Shift", {"Ticks", "Advance", "Delay", "Transfer Events"}},
        {8506, 0, "Stretch", {"Ratio", "Shift Tail", "Locations"}},
        {8510, 0, "Swingize", {"Apply Swing Timing", "Remove Swing Timing"}},
        {8538, 0, "Normalize", {"Truncate Events To Prevent Overlaps", "Concurrent Events Within", "Truncate At Segment Limits"}},
        {8485, 0, "Play special", {"Track Solo", "Play Loop", "Transpose", "Start"}},
        {8475, 0, "Insert bars", {"Number of Bars", "Time Signature", "End of Song"}},
        {8474, 0, "Delete bars", {"Bars To Delete", "Delete All Except Span"}},
        {8482, 0, "Section marker", {"Marker Label", "Substyle", "Key Signature", "Start New Line", "Preview"}},
        {8481, 1, "Tempo change", {"Bar Span", "Step To", "Gradient To", "beats per minute"}},
        {8481, 0, "Volume change", {"Bar Span", "Step To", "Gradient To", "percent"}},
        {8483, 0, "Go to location", {"Start of Song", "Marker", "End of Song"}},
        {8500, 0, "Select range", {"All Tracks", "Track Only", "Span"}},
        {8469, 0, "Paste special", {"Paste Replace", "Paste Append", "Autostyle Events", "Fit To Track", "Align Bars"}},
        {8463, 1, "Edit chord", {"Set Root Name", "Set Bass Pitch", "Raise Inversion", "Custom Inversion", "Repeat"}},
        {8463, 0, "Edit scale", {"Set Root Name", "Root Name", "Repeat", "Play Scale"}},
        {8462, 1, "Edit chord: relations", {"Play Chord", "Play Scale", "(multiple)"}},
        {8462, 0, "Edit scale: relations", {"Play Chord", "Play Scale", "(multiple)"}},
        {8456, 0, "Relations", {"Multiple Selection", "Show Sizes", "Copy Scale", "Copy Chord", "Interactive Sounds"}},
        {8459, 0, "Chords to scales", {"Add &gt;&gt;", "Remove", "Clear Chords", "Added", "Play Chord", "Relations of Chord",
            "Found", "Hide Synonym Scales", "Play Scale", "Copy Scale", "Relations of Scale", "Interactive Sounds",
            "middle mouse button", "Esc"}, {"most common"}},
        {8534, 0, "Transpose chords", {"Original Key :", "Transpose Key :", "Add Chord &gt;&gt;", "Remove",
            "Play Original Chord", "Play Transpose Chord", "Interactive Sounds", "Esc"}, {"Copy", "Update"}},
        {8488, 0, "Custom inversion", {"Pitches", "Tone 4"}},
        {8448, 1, "Chord types", {"Name", "Degrees", "Activate", "Move Down", "New...", "Delete", "Play Chord Type", "Reset..."}},
        {8448, 0, "Scale types", {"Deactivate", "Edit...", "Play Scale Type"}},
        {8448, 3, "Chords used in the song", {"Chords Used", "Degrees", "Edit...", "Reset"}},
        {8448, 2, "Scales used in the song", {"Scales Used", "Play Scale Type", "Reset"}},
        {8449, 1, "Reset chord types", {"Apply Standard Activations", "For Playing Level", "Apply Standard Required Degrees", "Remove Custom Types"}},
        {8449, 0, "Reset scale types", {"Apply Standard Order", "Apply Standard Degree Names"}},
        {8450, 0, "New chord type", {"Name", "Active", "Add to End", "Play Chord Type", "required"}},
        {8451, 1, "Edit scale type", {"Name", "Play Scale Type", "standard type"}},
        {24832, 0, "Song settings: tracks", {"Mute", "Channel", "Setup Melody", "Test Melody Style", "Drums"}},
        {24833, 0, "Song settings: links", {"Show Melody", "Snap to Notes", "Auto Select", "Reharmonize"}},
        {8472, 0, "Song settings: controls", {"Volume", "Tempo", "Properties", "Count Off"}},
        {8498, 0, "Song settings: credits", {"Title", "Use Filename", "Details", "Comments", "Popup When Opened",
            "shows its comments"}, {"shows the credits"}},
        {8497, 0, "New song: type", {"Standard", "Autostyle", "New Style", "Test Style", "Options"}},
        {8460, 0, "Part setup: controls", {"Level", "Pan", "Voice Bank", "Change Mode", "Test Voice", "Test Bar Solo"}},
        {8476, 0, "Part setup: inversions", {"Chord Tones", "Target Bass Pitch", "Continuity", "Test Chord"}},
        {8467, 0, "Part setup: note range", {"Top Note", "Bottom Note", "Raise Pitch", "Play Bottom Note"}},
        {8466, 0, "Part setup: drum kit", {"Include", "Exclude", "Remove Selected Drums", "Show All Drums", "Preset Kits..."}},
        {8490, 0, "Part setup: lyric layout", {"Character Width", "Minimum Duration", "Section Newlines"}},
        {8528, 0, "Preset drum kits", {"Kit", "Drums", "Merge With Existing Drums"}},
        {4367, 0, "Print or preview a report", {"Report Type", "Print Preview First", "Show Printing Options", "Template", "Save..."}},
        {4370, 0, "Search topics", {"Find", "Search", "Topics", "Go To"}},
        {4355, 0, "Printing: page setup", {"Margins", "Mirror Margins", "Bind", "Show Footer", "Line Above", "Print Setup..."}},
        {4354, 0, "Printing: formatting", {"Elements", "Enable Color Printing", "Align", "Back", "Reset All"}},
        {4356, 0, "Printing: title pages", {"Banner", "Full Page", "Hide Page Footer", "Matrix", "Custom"}},
        {4357, 0, "Printing: tutorials", {"Current Topic", "All Tutorials", "Between Topics", "Between Tutorials"}},
        {8540, 0, "Printing: chord sheet", {"Frame Around", "Bar Markers", "Fit Lyrics", "Slash Bass", "Divide With"}},
        {8491, 0, "Printing: lyric sheet", {"Layout Sizing", "Section Gaps", "Prevent Break Across Pages", "Beat Markers", "Rejoin Broken Words"}},
        {8452, 0, "Sounds", {"Elements", "Test Element", "Timing", "Octave", "Interactive Sounds", "Reverb", "Reset All"}},
        {4361, 0, "Folders", {"Folder", "Location", "Browse..."}},
        {4352, 0, "Display options", {"Elements", "Graphic Image", "Custom...", "3-D Effect", "Reset All"}},
        {8473, 0, "Import MIDI: source tracks", {"Open Midi File", "Autoselect", "Play Selected", "View Events...", "Map..."}},
        {8480, 0, "Import MIDI: destination tracks", {"Move Track Up", "Import Midi Options", "Log...", "Comments", "Copyright"}},
        {8484, 0, "Import MIDI: preview song", {"Go To Start", "Play Solo", "Title", "Finish"}},
        {8486, 1, "Import MIDI options", {"Origin Tick", "Combine Drums", "Update"}},
        {8486, 0, "Extract chord options", {"Chord Tones", "Snap To Beat", "Update"}},
        {8516, 0, "Extract chord rhythm", {"Play Chord Rhythm", "Play Source Track(s)", "Extract Chord Options", "Log..."}},
        {8517, 0, "Exchange tracks: select destinations", {"Source", "Destination", "Original Content", "Clear Track"}},
        {8470, 1, "MIDI export options", {"Single SMF-0", "Multiple SMF-0", "Browse...", "Estimated File Size"}},
        {8470, 2, "WAV export options", {"Frequency", "Resolution", "Stereo", "Audio Gain"}},
        {8470, 3, "MP3 export options", {"Select...", "Audio Levels", "Browse..."}},
        {8525, 0, "Select file format", {"Codec", "Type", "Sound Quality"}},
        {8492, 0, "Export: select content", {"Export To", "Span", "Loop Count", "Mute Tracks"}},
        {8493, 0, "Exporting to audio", {"Capturing Audio...", "Cancel"}},
        {8465, 0, "Edit a segment", {"Zoom To Width", "Snap To Grid", "More Grid Lines", "Select All Events", "Autostyle", "Play Bar Solo"}},
        {8489, 0, "Record a segment", {"Record Loop", "Store Capture", "Keep Original Events", "Reset Tempo", "Record Options"}},
        {8494, 0, "Record options", {"Key Mapping", "Start Key", "Enforce Scale", "Count Off", "Transport", "Capture", "Enable Multitone Events"}},
        {8478, 0, "MIDI setup", {"Midi Output", "Test Device", "Midi Input", "Details...", "Timer Precision", "Display Scrolling", "Midi Thru..."}},
        {8495, 0, "Thru mode", {"Enable For Workspace", "Retain On Deactivate", "Thru Device", "Update Default Setup"}},
        {8479, 1, "MIDI output details", {"Properties", "Define Voices", "Latency Out", "Monitor Line", "Calibrate..."}},
        {8479, 0, "MIDI input details", {"Properties", "Latency In", "From Channel"}},
        {8531, 0, "Select events", {"Select By", "Location", "Duration", "Velocity", "Union", "Intersect"}},
        {8520, 0, "Package song: preparation", {"Title", "Detach Styles", "Optimize Velocities", "Apply Protection", "Link To Publisher"}},
        {8511, 0, "Package song: protection", {"Lock Credits", "Prevent Repackage", "Prevent Export", "Unprotect", "Permit", "Password"}},
        {8530, 0, "Package song: publisher", {"Member Account", "validated"}},
        {8521, 0, "Song protection", {"Protected Aspects", "Password", "Unprotect"}},
        {8533, 0, "Join the network", {"New Member", "Name", "Login Email", "Confirm", "Join Now"}},
        {8519, 0, "Download complete", {"Action", "Open In New Window", "Install Style"}},
        {8537, 0, "Change style", {"Test Style", "Details...", "Make Autostyle", "Empty Segments", "Track Scope"}},
        {8539, 0, "Paste style", {"Section", "Paste Merge", "Repeat To Fill Selection", "Omit Melody Unless Reharmonize"}},
        {8527, 0, "Verify style", {"File", "Bars", "Status"}},
        {4363, 101, "Tutorials options", {"Topic List", "Topic Page Width", "Tutorials Bar", "Preview"}},
        {4363, 201, "Mixer options", {"Transport Bar", "Mixer Panel", "Mixer Width", "Track Controls"}},
        {4363, 202, "Track options", {"Song Placement", "Song Height", "Segment Bar", "Panel Width"}},
        {4363, 203, "Staff options", {"Transport Bar", "Staff Bar"}},
        {4363, 204, "Network zone options", {"Network Bar", "Elements"}},
        {8522, 0, "Song settings: staff", {"Active", "Clef", "Legers", "Volume Changes", "Wrap Staves", "Use Track Colors"}},
        {8522, 1, "Printing: staff sheet", {"Use Song Options", "Clef", "Slash", "Marker Labels", "Track Titles"}},
        {8468, 0, "Transport bar", {"Style", "Go To Start", "Play Special", "Play Solo", "Pause", "Record", "Prior Cell", "Next Cell", "Time Location", "Metronome"}},
        {8464, 0, "Segment bar", {"H-Zoom", "Zoom To Width", "V-Zoom", "Zoom To Height", "Snap To Grid", "Grid Lines", "More Grid Lines", "Part Setup", "Part Mute", "Properties", "Select All Events", "Toolbox"}},
        {8524, 0, "Staff bar", {"Stave Size", "Kerning", "Auto Resolution", "Resolution", "Wrap Staves", "Fixed Bars", "Part Setup", "Part Mute", "Auto Clef", "Track Clef"}},
        {8477, 1, "Pattern bar: chord", {"Set Root Name", "Root Name", "Set Bass Pitch", "Set Inversion", "Custom Inversion"}},
        {8477, 0, "Pattern bar: scale", {"Set Root Name", "Root Name"}},
    };
    CHelpManager help("kestrova");
    for (const Case& c : cases) {
        // The page is found the way the program finds it, from dialog and context through the help
        // manager, so a wrong topic number shows up as a page with the wrong title.
        const std::string file = "topic" + std::to_string(help.GetDialogTopic(c.dialog, c.context)) + ".html";
        const std::string html = ReadText(kHelp / file);
        // The text between the title tags must match in full. This is also the check that catches
        // a missing page: its text is empty, so the absent words below would pass without
        // complaint.
        EXPECT_NE(html.find(std::string("<title>") + c.title + "</title>"), std::string::npos)
            << c.dialog << "/" << c.context << " opens " << file;
        for (const std::string& word : c.words)
            EXPECT_NE(html.find(word), std::string::npos) << file << " does not mention " << word;
        for (const std::string& word : c.absent)
            EXPECT_EQ(html.find(word), std::string::npos) << file << " promises " << word;
    }
}

// A view's Help opens a page about that view that names the controls it has and promises none it
// lacks.
TEST(HelpPages, AViewsHelpPageIsAboutThatView)
{
    // The same kind of row as for the dialogs, but a zone number alone picks the page, as zones
    // have no context.
    struct Case {
        uint16_t zone;
        const char* title;
        std::vector<std::string> words;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {201, "The Mixer zone", {"Setup", "Pan Position", "Track Level", "Mute", "Volume", "Tempo", "Chords", "Song", "Meters"},
         {"reverb", "chorus", "Solo"}},
        // No zone: the print preview stands in the main window's place.
        {101, "The Tutorials zone",
         {"Tutorials Numbering", "General page", "Tutorials options", "speaker", "Cancel Sound", "Search Topics"},
         {"insets", "play button"}},
        {0, "The main window", {"Print Preview", "Print...", "Options...", "Next Page", "Prev Page", "Two Page",
                                "One Page", "Zoom In", "Zoom Out", "Close", "ignored events"},
         {}},
    };
    CHelpManager help("kestrova");
    for (const Case& c : cases) {
        // Zone 0 stands for the main window and has a topic of its own, so 0 is a valid zone here
        // although 0 as a topic means none.
        const std::string file = "topic" + std::to_string(help.GetZoneTopic(c.zone)) + ".html";
        const std::string html = ReadText(kHelp / file);
        EXPECT_NE(html.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << file;
        for (const std::string& word : c.words)
            EXPECT_NE(html.find(word), std::string::npos) << file << " does not mention " << word;
        // Guards against help for controls the view does not have. The comparison respects letter
        // case and also finds the word inside a longer one.
        for (const std::string& word : c.absent)
            EXPECT_EQ(html.find(word), std::string::npos) << file << " promises " << word;
    }
}

// The numbers of the topics the tutorials library holds ("#topic <number> | ..." lines).
std::set<std::string> TutorialTopics()
{
    // The numbers stay text, because they are compared with the text after "request:" in a link. A
    // link with leading zeros would therefore not match.
    std::set<std::string> topics;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "content/tutorials/topics")) {
        std::istringstream lines(ReadText(entry.path()));
        std::string line;
        while (std::getline(lines, line)) {
            // The marker with its space is 7 characters long, and the number runs to the next
            // space: "#topic 120 | Chords" has that space at 10, so 3 characters are taken, "120".
            // Without a further space the length is huge and substr stops at the end of the line.
            if (line.rfind("#topic ", 0) == 0)
                topics.insert(line.substr(7, line.find(' ', 7) - 7));
        }
    }
    return topics;
}

TEST(HelpPages, EveryLinkAndPictureResolves)
{
    const std::map<std::string, std::string> pages = Pages();
    const std::set<std::string> tutorials = TutorialTopics();
    for (const auto& [file, html] : pages) {
        // Links and pictures go into one list, since the same rules decide whether either of them
        // resolves.
        std::vector<std::string> targets = Attributes(html, "href");
        for (const std::string& source : Attributes(html, "src"))
            targets.push_back(source);
        for (const std::string& target : targets) {
            // Web and mail addresses are left alone, so the test needs no network and does not
            // depend on other sites.
            if (target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0 || target.rfind("mailto:", 0) == 0)
                continue;
            // A request to the program: help at start-up off, or a tutorials topic it has.
            if (target.rfind("request:", 0) == 0) {
                // The prefix "request:" has 8 characters, and what follows is compared as a whole.
                // A request names no file, so the file checks below are skipped for it.
                const std::string request = target.substr(8);
                EXPECT_TRUE(request == "65535" || tutorials.count(request) == 1)
                    << file << " asks for " << target << ", which the program does not have";
                continue;
            }
            // Splits the target at the #: "topic12.html#keys" gives the path "topic12.html" and
            // the anchor "keys". Without a # the position is npos and the path is the whole
            // target.
            const size_t hash = target.find('#');
            const std::string path = target.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? std::string() : target.substr(hash + 1);
            // Links have to stay inside the help folder, because a path that climbs out of it
            // could exist in the source tree and not where the help is installed.
            EXPECT_EQ(path.find(".."), std::string::npos) << file << " leads out of the help: " << target;
            // A target such as "#keys" has an empty path and means the page it stands on. Other
            // paths are taken from the help folder itself, where the pages lie side by side.
            const fs::path resolved = path.empty() ? kHelp / file : kHelp / path;
            if (!fs::is_regular_file(resolved)) {
                ADD_FAILURE() << file << " links to " << target << ", which is not there";
                // There is no text to search for the anchor, so a second failure for the same link
                // would add nothing.
                continue;
            }
            // The anchor must appear as an id or a name in double quotes, with the same letter
            // case. A target that ends in a bare # has no anchor and needs only its file.
            if (!anchor.empty()) {
                const std::string linked = ReadText(resolved);
                EXPECT_TRUE(linked.find("id=\"" + anchor + "\"") != std::string::npos
                    || linked.find("name=\"" + anchor + "\"") != std::string::npos)
                    << file << " links to " << target << ", which has no such place";
            }
        }
    }
}

TEST(HelpPages, TheContentsPageLeadsToEveryPage)
{
    const std::map<std::string, std::string> pages = Pages();
    // The test stops here if the contents page is missing, since the at call below would throw.
    ASSERT_EQ(pages.count("kestrova.html"), 1u);
    std::set<std::string> linked;
    // The anchor is cut off, so a link to one place in a page counts as leading to that page.
    // Links to other things also enter the set, which does no harm because it is only asked about
    // page names.
    for (const std::string& target : Attributes(pages.at("kestrova.html"), "href"))
        linked.insert(target.substr(0, target.find('#')));
    for (const auto& [file, html] : pages) {
        // The contents page need not link to itself.
        if (file != "kestrova.html") {
            EXPECT_EQ(linked.count(file), 1u) << "the contents page does not lead to " << file;
            // And every page leads back to the contents.
            EXPECT_NE(html.find("href=\"kestrova.html\""), std::string::npos) << file;
        }
    }
}

// A general option the General page shows no line for cannot be changed: neither a help page nor
// a tutorial sends the reader to it.
TEST(HelpPages, NoPageOrTopicSendsTheReaderToAnOptionWithoutALine)
{
    // The texts of the lines the General page really shows. A row for which GetRow gives 0 is not
    // counted, so its name ends up among the lineless ones.
    std::set<std::string> lines;
    for (int row = 0; row < CGeneralPage::kRowCount; ++row) {
        std::string text;
        if (CGeneralPage::GetRow(row, text) != 0)
            lines.insert(text);
    }
    std::vector<std::string> lineless;
    // The resource string holds the option names with | between them: "A|B|C" gives three names.
    // They must be spelled exactly as the page's lines, or an option that has a line would be
    // taken for one without.
    std::istringstream names(KepLoadString(26652));
    for (std::string name; std::getline(names, name, '|');) {
        if (lines.count(name) == 0)
            lineless.push_back(name);
    }
    // If each option had a line, the loops below would check nothing; the test says so instead of
    // passing in silence.
    ASSERT_FALSE(lineless.empty());
    // Help pages and tutorial topics go into one map by file name, so the names in the two folders
    // must differ for both texts to be checked.
    std::map<std::string, std::string> texts = Pages();
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "content/tutorials/topics"))
        texts[entry.path().filename().string()] = ReadText(entry.path());
    for (const auto& [file, text] : texts) {
        // The name is searched anywhere in the raw text, so even a passing mention fails. An empty
        // name would be found in each text, hence the resource string must not hold empty pieces.
        for (const std::string& name : lineless)
            EXPECT_EQ(text.find(name), std::string::npos) << file << " sends the reader to " << name;
    }
}

// A key a page lists does what the menus give it: the text beside it names the command of that
// key (the short name of its prompt), so a reader pressing it gets what the page promised.
TEST(HelpPages, AKeyAPageListsNamesTheCommandItGives)
{
    const auto lower = [](std::string text) {
        // The cast is needed because tolower is undefined for negative values, which a char above
        // 127 can be where char is signed.
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    int rows = 0;
    for (const auto& [file, html] : Pages()) {
        // Starts from the menus' own key table, so keys the pages do not list are simply not
        // found, and a key changed in the menus is compared under its new command.
        for (const KepAccelerator& key : CKestrovaMenus::Accelerators()) {
            // The search expects a table row whose first cell holds the key alone, spelled as in
            // the menus, directly followed by the second cell. Attributes or white space between
            // these tags would hide the row from the test.
            const std::string cell = "<tr><td>" + key.keys + "</td><td>";
            for (size_t at = html.find(cell); at != std::string::npos; at = html.find(cell, at + 1)) {
                const size_t start = at + cell.size();
                // The text runs from the end of the matched cells to the next closing cell tag, so
                // markup inside the cell is part of it.
                const std::string text = html.substr(start, html.find("</td>", start) - start);
                const std::string prompt = KepLoadString(uint32_t(key.commandId));
                // The short name follows the line break: "Opens a song\nOpen" gives "Open".
                // Without a line break find returns npos, adding 1 wraps to 0, and the whole
                // prompt is taken as the name.
                const std::string name = prompt.substr(prompt.find('\n') + 1);
                // An empty name would be found in any text, and the comparison below would prove
                // nothing, so the test stops here.
                ASSERT_FALSE(name.empty()) << key.keys;
                // The page may say more than the command's name and use other capitals; it only
                // has to contain the name.
                EXPECT_NE(lower(text).find(lower(name)), std::string::npos)
                    << file << ": " << key.keys << " is \"" << name << "\", the page says \"" << text << "\"";
                ++rows;
            }
        }
    }
    // Shows that rows were really compared. If the pages' table markup changed, the search would
    // find none and the loops would pass unnoticed.
    EXPECT_GE(rows, 4);
}

} // namespace
