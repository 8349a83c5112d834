/*
 * Reuses the tap note with a texture of its own and passes a hit's offset to CalibUI when that
 * exists.
 */
#include "Classes/GameBM/Note/bmNoteCalib.h"

#include "Classes/GameBM/CalibUI.h"
#include "Classes/GameBM/Note/bmNoteDraw.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"

BMNoteCalib::BMNoteCalib(int index, NoteData& row) : BMNoteTap(index, row, new DVDNote(28, TEX_NOTE_CALIBRATION)) {}

void BMNoteCalib::ntReportHit(float dt) {
    if (CalibUI::sThis) CalibUI::sThis->measure(dt);
}
