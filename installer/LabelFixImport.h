// LABELFIX's RenameModule as the installer imports it: bound when the
// program starts.
#ifndef LABELFIXIMPORT_H
#define LABELFIXIMPORT_H

// Loads LABELFIX.DLL from the program's own folder and takes its
// RenameModule, as the platform's loader binds an import before the
// program runs. When it cannot, one line on standard error names the file
// and why, and the program ends with exit status 127.
void BindLabelFix();

#endif
