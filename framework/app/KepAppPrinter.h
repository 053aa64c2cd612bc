#pragma once
#include <cstdint>
#include <memory>
#include <string>

class KepDC;
class QPrinter;
class QWidget;

// The application's printer settings in the form the reports read them: which fields are set,
// and the orientation (1 portrait, 2 landscape), paper size number, paper source and the
// paper's length and width in tenths of a millimetre.
struct KepDevMode {
    static constexpr uint32_t kOrientation = 0x1;
    static constexpr uint32_t kPaperSize = 0x2;
    static constexpr uint32_t kPaperLength = 0x4;
    static constexpr uint32_t kPaperWidth = 0x8;
    static constexpr uint32_t kDefaultSource = 0x200;

    uint32_t fields = 0;
    int16_t orientation = 0;
    int16_t paperSize = 0;
    int16_t defaultSource = 0;
    int16_t paperLength = 0;
    int16_t paperWidth = 0;
    std::string printerName;
};

// The application's printer: its settings taken from the desktop's default printer on first
// use, the page set-up dialog that changes them, and device contexts that print with them.
class CKepAppPrinter {
public:
    CKepAppPrinter();
    ~CKepAppPrinter();

    // Makes sure there are settings (the default printer's, or A4 portrait without a printer).
    KepDevMode& GetDevMode();
    void SetDevMode(const KepDevMode& mode);

    void SetPrintOrientation(bool landscape);
    bool IsLandscape();
    // Each value as set in the settings, else 0.
    void GetPaperSettings(int16_t& orientation, int16_t& paperSize, int16_t& paperBin, int16_t& paperLength,
        int16_t& paperWidth);

    // A device context that prints on the application's printer with its settings; none when
    // no printer is installed. The job goes to the printer when the context is deleted.
    std::unique_ptr<KepDC> CreatePrinterDC();
    // The printable size in device pixels and the resolution of the page a print job takes with
    // the settings (a PDF page without a printer); read without starting a job.
    bool GetPrintableArea(int& width, int& height, int& pixelsPerInchX, int& pixelsPerInchY);
    // The page set-up dialog; true when the user changed the settings.
    bool ShowPrintSetup(QWidget* parent);

    // The settings of a printer, and a printer configured from settings.
    static KepDevMode FromPrinter(const QPrinter& printer);
    static void ApplyTo(const KepDevMode& mode, QPrinter& printer);

private:
    std::unique_ptr<KepDevMode> mode_;
};
