// The shared state of the viewer (see ViewerState.h).
#include "viewer/ViewerState.h"

uint16_t TotalLines;
uint8_t NormalAttr;

uint8_t ScreenRows;
uint16_t CurLine;
uint16_t ScrollTop;
uint8_t HScroll;
String<80> MarginBlanks;
String<255> LineBuf;
