// The form resource reader under libFuzzer: any bytes either give a tree
// that writes back to bytes reading to the same tree, or an EResourceError;
// a tree that parsed is then read into components of a small class set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "spcc/FormResource.h"

using namespace spcc;

namespace {

// Publishes one property of most kinds (named-value integer, enum, set, reference, event, bytes,
// string list, inert), so reading a tree reaches each kind's setter.
class TFuzzThing : public TComponent {
  SPCC_CLASS(TFuzzThing, TComponent)

 public:
  TComponent* GetParentComponent() const override { return parent; }
  void SetParentComponent(TComponent* Value) override { parent = Value; }
  ShortString Caption;
  int32_t Left = 0;
  bool Visible = true;
  int32_t Align = 0;
  uint32_t Options = 0;
  TFuzzThing* Link = nullptr;
  TNotifyEvent OnClick;
  std::vector<uint8_t> Picture;
  TStringList Items;
  TComponent* parent = nullptr;
};
SPCC_DEFINE_CLASS(TFuzzThing) {
  b.String("Caption", &TFuzzThing::Caption);
  b.Integer("Left", &TFuzzThing::Left).NamedValues({{"clRed", 255}});
  b.Boolean("Visible", &TFuzzThing::Visible);
  b.Enum("Align", {"alNone", "alTop"}, &TFuzzThing::Align);
  b.Set("Options", {"oA", "oB"}, &TFuzzThing::Options);
  b.Component<TFuzzThing>("Link", &TFuzzThing::Link);
  b.Event("OnClick", &TFuzzThing::OnClick);
  b.Binary("Picture", [](const TFuzzThing& t) { return t.Picture; },
           [](TFuzzThing& t, const std::vector<uint8_t>& v) { t.Picture = v; });
  // Set reuses this getter to clear and refill the list in place, so it must yield a mutable
  // pointer even though Get passes a const object.
  b.Strings("Items", [](const TFuzzThing& t) { return const_cast<TStringList*>(&t.Items); });
  b.Inert("Hint");
}

// Used as the root: OnClick values in a resource can name its published Click, whose signature
// matches TNotifyEvent.
class TFuzzForm : public TFuzzThing {
  SPCC_CLASS(TFuzzForm, TFuzzThing)

 public:
  void Click(TObject*) {}
};
SPCC_DEFINE_CLASS(TFuzzForm) { b.Method("Click", &TFuzzForm::Click); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initializer registers once per process; only TFuzzThing is registered, since the
  // root form is created directly.
  static bool registered = (RegisterClasses<TFuzzThing>(), true);
  (void)registered;
  TFormNode node;
  try {
    node = ParseFormResource(data, size);
  } catch (const EResourceError&) {
    return 0;
  }
  std::vector<uint8_t> again = SerializeFormResource(node);
  // Aborting makes libFuzzer report an input whose binary or text form does not reproduce the
  // tree.
  if (!(ParseFormResource(again.data(), again.size()) == node)) std::abort();
  if (!(ParseFormText(PrintFormText(node)) == node)) std::abort();
  TFuzzForm* form = Create<TFuzzForm>(nullptr);
  try {
    // Unknown classes, references or methods raise EResourceError here, which counts as an
    // ordinary outcome.
    ReadComponentResource(*form, node);
    WriteComponentResource(*form);
  } catch (const EResourceError&) {
  }
  // Freeing the root also frees every component the reader created under it.
  form->Free();
  return 0;
}
