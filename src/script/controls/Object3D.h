#pragma once
// The 3D-object control: one object of its section's software 3D scene, drawn by the 2D engine
// into its work buffer.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/ControlSpecs.h"
#include "script/EffectWork.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class TVTDDraw;
struct TObject3DRec;

// The codes of the CREATE3DOBJ render and mapping words (upper case); any other render word gives
// 0 (nothing is drawn), any other mapping word 2 ("SPHERE").
int32_t RenderModeCode(std::string_view word);
int32_t MappingModeCode(std::string_view word);

// One rotation's work values, in hundredths of a degree: where it ends, where it is and how far it
// turns per millisecond.
struct TZQRotation {
    int32_t Target = 0;
    long double Cur = 0;
    long double Speed = 0;
};

class TZQ3DObj final : public TZQControlObject {
public:
    // CREATE3DOBJ: adds the object to the section's scene, which the section's first 3D object
    // makes on the work buffer of draw. A mesh file that cannot be opened throws FileOpenError.
    TZQ3DObj(TQuarn& owner, TZQSection& section, TVTDDraw& draw, const Object3DSpec& spec);
    // Hides the object: a freed control's object is not drawn again (what it drew stays).
    ~TZQ3DObj() override;

    void ReleaseBusy() override { Work.Busy = false; }
    void Erase() override;
    void Paint() override;

    // SHOW3DOBJ: x, y, alpha, beta and gamma (each one given is converted, and one that does not
    // convert throws ConversionError; an empty one is kept), then the visible flag.
    void Show(std::string params);

    bool Drawn = false;
    int32_t LastX = 0, LastY = 0;
    // MOVE3DOBJ's X and Y, the Busy flag that some effects take, and the Duration the rotations share.
    TZQEffectWork Work;
    TZQRotation Alfa, Beta, Gamma;
    bool Continuous = false;  // shared by the three rotations
    TQuarn& Owner;
    // The object's record, owned by the section's scene.
    TObject3DRec& Object;

private:
    TZQSection& section_;
    TVTDDraw& draw_;
};

}  // namespace quarn
