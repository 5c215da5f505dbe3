// History: the places the viewer remembers. A go-back history of up to ten
// positions that Backspace turns through as a ring, one bookmark (S sets
// it, Ctrl+S goes to it), and between runs the resume file beside the
// program, which keeps both with the colour scheme and how the run ended.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// A place in the text: first visible line (0: no place), the line above
// it, and the horizontal scroll in the low byte of HShift.
struct Position {
  uint16_t Line;
  uint16_t Top;
  uint16_t HShift;
};

enum : uint8_t { HistorySize = 10, ResumeRecordSize = 69 };

// The one record of the resume file, as it lies on disk.
struct ResumeRecord {
  uint8_t EndedInMenu;  // 1: the run that wrote it quit from the section menu
  uint8_t Count;        // written as 10
  Position History[HistorySize];
  Position Bookmark;
  uint8_t Scheme;
} __attribute__((packed));
static_assert(sizeof(ResumeRecord) == ResumeRecordSize, "the resume record is 69 bytes");

extern Position History[HistorySize];  // History[0] is the most recent entry
extern uint8_t HistoryCount;           // entries in use, 0..10
extern Position Bookmark;
extern bool ResumeLoaded;              // a record was read at start-up
extern bool IOFailed;                  // the last I/O result noted was not 0

void GetPosition(Position& position);
void PushPosition();
// Turns the ring one step back and shows the place reached; the caller
// makes sure that the history holds an entry.
void GoBack();
void StopAutoScroll();
// Reads and clears the run time's pending I/O result into IOFailed.
void NoteIOError();
String<255> ResumeFileName();
void SaveResumeFile(uint8_t endedInMenu);
// The start-up's read of the resume file and its question; True when the
// reader chose to continue where the last run ended.
bool ReadResumeFile();

// The keys: S, Ctrl+S and Backspace.
void SetBookmark();
void GoToBookmark();
void GoBackKey();
