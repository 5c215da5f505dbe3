// Program links: a manuscript line "[X[ -P][ -S]...:COMMAND]LABEL" names a
// program that X runs. The execute menu picks one of several link lines
// on the page with a bar; the run gives the screen back to DOS, runs the
// program through the launcher, reports a failure and rebuilds the screen.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

extern uint8_t LinkNoPause;  // -P of the last parsed link: no key wait after a run
extern uint8_t LinkNoSwap;   // -S of the last parsed link: a plain execute

// Line LineNo (fetched into a buffer of its own) starts with "[X" and is
// no run line.
bool IsLinkLine(uint16_t lineNo);
// LinkText holds a link line; afterwards it holds the upper-cased program
// name and Params the parameters (at most 80 characters).
void ParseLink(String<255>& linkText, String<80>& params);
// Parses, runs and reports the link in LinkText.
void RunProgramLink(String<255>& linkText);
// The X key.
void ExecuteMenu();
