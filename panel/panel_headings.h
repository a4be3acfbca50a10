/*
 * Fixed column headings of the three fader areas in two forms: a padded one-line text per page or
 * row, which the panel writes into its hidden heading fields, and a label list per row, which a
 * heading strip spreads one label over each fader. The lists run in fader order, so label i names
 * fader i of the row on show. The music area has two of each because its equaliser and aux pages
 * show different halves of the music faders.
 */
#pragma once

// The column headings of the three fader areas: the labels of the heading strips, in fader order, and the
// one-line heading texts kept (hidden) beside them, spaces included.

#include <QString>
#include <QStringList>

namespace qrm::panel::headings {

inline const QString MusicEqLine = QStringLiteral("     57Hz         134Hz        400Hz         1KHz         "
                                                  "2.5KHz        6.3KHz        16KHz      Out Limit");
inline const QString MusicAuxLine = QStringLiteral("            C Music Vol   C Mic Vol     C Bass       C "
                                                   "Mid      C Treble     SUB Freq  SUB MinOn Vol   SUB Vol");
inline const QString MicLine = QStringLiteral("       57Hz       134Hz       400Hz        1KHz       2.5KHz  "
                                              "     6.3KHz      16KHz    MIC H_Curve   MIC LowCut");
inline const QString KtvLine = QStringLiteral("  Echo-A Rep    Echo-A Dly    Echo-A Vol    Echo-B Vol   "
                                              "Echo-B H_Cut   Echo-B L&R    Echo-B Rep    Echo-B Dly");
inline const QString EffLine = QStringLiteral("   Echo Rep   Echo Dly   Echo Vol   Rev Vol   REV 1 Time  REV "
                                              "2 Time REV 3 Time  REV Dly  REV H_Cut1  REV H_Cut2");

// Picture1..Picture5; Picture6 repeats the EFF labels.
inline const QStringList MusicEqLabels{"57Hz",   "134Hz",  "400Hz", "1KHz",
                                       "2.5KHz", "6.3KHz", "16KHz", "Out Limit"};
// Names music faders 8..15, the ones the aux page shows; MusicEqLabels names faders 0..7.
inline const QStringList MusicAuxLabels{"C Music Vol", "C Mic Vol", "C Bass",        "C Mid",
                                        "C Treble",    "SUB Freq",  "SUB MinOn Vol", "SUB Vol"};
inline const QStringList MicLabels{"57Hz",   "134Hz", "400Hz",       "1KHz",      "2.5KHz",
                                   "6.3KHz", "10KHz", "MIC H_Curve", "MIC LowCut"};
inline const QStringList KtvLabels{"Echo-A Rep",   "Echo-A Dly", "Echo-A Vol", "Echo-B Vol",
                                   "Echo-B H_Cut", "Echo-B L&R", "Echo-B Rep", "Echo-B Dly"};
inline const QStringList EffLabels{"Echo Rep",   "Echo Dly",   "Echo Vol", "Rev Vol",    "REV 1 Time",
                                   "REV 2 Time", "REV 3 Time", "REV Dly",  "REV H_Cut1", "REV H_Cut2"};

} // namespace qrm::panel::headings
