// A control that shows one of the platform's system pointers or icons at
// its own size.
#ifndef SYSTEMICONUNIT_H
#define SYSTEMICONUNIT_H

#include <cstdint>

#include "spcc/WindowControls.h"

enum TSystemIconID : uint32_t {
  siArrow, siText, siWait, siSize, siMove, siSizeNWSE, siSizeNESW, siSizeWE, siSizeNS, siAppIcon,
  siIconInformation, siIconQuestion, siIconError, siIconWarning, siIllegal, siFile, siMultFile,
  siFolder, siProgram
};

// The platform's system pointer shown for an ID.
LONG SystemPointerOf(TSystemIconID Value);

class TSystemIcon : public spcc::TControl {
  SPCC_CLASS(TSystemIcon, spcc::TControl)

 public:
  ~TSystemIcon() override;
  void SetupComponent() override;
  TSystemIconID ID() const { return id_; }
  void SetID(TSystemIconID Value);
  HPOINTER Pointer() const { return pointer_; }

  void CreateParams(spcc::TCreateParams& Params) override;
  void Paint(const spcc::TRect& rec) override;

 private:
  TSystemIconID id_ = siArrow;
  HPOINTER pointer_ = NULLHANDLE;  // a system pointer: never freed
};

void RegisterSystemIcon();

#endif
