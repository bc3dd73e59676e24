/*
 * Defines the header bar's classes: class records for the section, its collection and the bar,
 * typed access to the collection's items, and loading of decoded header records. The bar's class
 * record publishes its bevel width, spacing and four events. FireDrawSection hands a section's
 * painting to the OnDrawSection handler when one is set. A unit registrar registers the classes
 * and the sections editor when the unit initialises.
 */
#include "CustomHeaderControl.h"

#include "HeaderSectionsEditor.h"

#include "rtl.h"

using namespace spcc;

SPCC_DEFINE_CLASS(TCustomHeaderSection) {}

TCustomHeaderControl* TCustomHeaderSection::HeaderControl() const {
  return dynamic_cast<TCustomHeaderControl*>(OwnerHeader());
}

SPCC_DEFINE_CLASS(TCustomHeaderSections) {}

void TCustomHeaderSections::SetupComponent() {
  inherited::SetupComponent();
  SetName("HeaderSections");
  // The item class makes TCollection create TCustomHeaderSection items, which the static_casts in
  // Items and Add rely on.
  SetItemClass(&TCustomHeaderSection::StaticClass());
}

TCustomHeaderSection* TCustomHeaderSections::Items(int Index) const {
  return static_cast<TCustomHeaderSection*>(TCollection::Items(Index));
}

TCustomHeaderSection* TCustomHeaderSections::Add() { return static_cast<TCustomHeaderSection*>(TCollection::Add()); }

TCustomHeaderControl* TCustomHeaderSections::HeaderControl() const {
  return dynamic_cast<TCustomHeaderControl*>(OwnerHeader());
}

void LoadHeaderRecords(TCustomHeaderSections& Sections, const std::vector<THeaderRecord>& Records) {
  // Clearing first makes the records replace the sections rather than follow them.
  Sections.Clear();
  AddHeaderRecords(Sections, Records);
}

SPCC_DEFINE_CLASS(TCustomHeaderControl) {
  // These defaults match the field initialisers, bevelWidth_ 1 and spacing_ 0.
  b.Integer("BevelWidth", &TCustomHeaderControl::BevelWidth, &TCustomHeaderControl::SetBevelWidth).Default(1);
  b.Integer("Spacing", &TCustomHeaderControl::Spacing, &TCustomHeaderControl::SetSpacing).Default(0);
  b.Event("OnSectionClick", &TCustomHeaderControl::OnSectionClick);
  b.Event("OnDrawSection", &TCustomHeaderControl::OnDrawSection);
  b.Event("OnSectionResize", &TCustomHeaderControl::OnSectionResize);
  b.Event("OnSectionTrack", &TCustomHeaderControl::OnSectionTrack);
}

void TCustomHeaderControl::SetupComponent() {
  inherited::SetupComponent();
  sectionsClass_ = &TCustomHeaderSections::StaticClass();
  spacing_ = 0;
}

// Answers false with no handler set; otherwise it calls the handler and answers true.
bool TCustomHeaderControl::FireDrawSection(TBaseHeaderSection* S, TRect& R, bool P) {
  if (!OnDrawSection.Assigned()) return false;
  OnDrawSection(this, static_cast<TCustomHeaderSection*>(S), R, P);
  return true;
}

void RegisterCustomHeaderControl() {
  RegisterClasses<TCustomHeaderControl>();
  RegisterHeaderSectionsEditor();
}

static rtl::UnitRegistrar unitRegistrar("CustomHeaderControl", [] { RegisterCustomHeaderControl(); });
