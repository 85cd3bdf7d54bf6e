// The plug-in's texts, in the product's German as on Windows.
#pragma once

constexpr char kDialogTitle[] = "Muster";
constexpr char kMenuLabel[] = "Muster\xE2\x80\xA6";  // "Muster…"
constexpr char kColourLabel[] = "_Farbe\xE2\x80\xA6";  // the Windows dialog's "&Farbe..."
constexpr char kColourSelectionTitle[] = "Farbauswahl";
constexpr char kPatternListLabel[] = "Muster:";
constexpr char kPreviewLabel[] = "_Vorschau";
constexpr char kOkLabel[] = "_OK";
constexpr char kCancelLabel[] = "_Abbruch";
constexpr char kProgressLabel[] = "Muster";

constexpr char kIndexedRefused[] =
    "Muster kann indizierte Bilder nicht bearbeiten. Bitte wandeln Sie das Bild zuerst in RGB um "
    "(Bild \xE2\x80\xBA Modus \xE2\x80\xBA RGB).";
// %s: the pattern, then the library's reason (English).
constexpr char kPatternUnreadable[] = "Das Muster \xE2\x80\x9E%s\xE2\x80\x9C kann nicht gelesen werden (%s). "
                                      "Das Bild bleibt unver\xC3\xA4ndert.";
constexpr char kNoDisplay[] = "Der Dialog \xE2\x80\x9EMuster\xE2\x80\x9C braucht eine Anzeige.";
constexpr char kFormatTooWide[] = "Muster kann dieses Pixelformat nicht bearbeiten.";
