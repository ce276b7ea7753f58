#include "SizeModel.h"

#include "Base/CheckedArithmetic.h"

namespace Vantorel {
namespace {

class TApparentMeasure final : public Kvetra::TTreeMeasure {
  public:
    void EnterDirectory(std::wstring_view) override {}
    void Entry(std::wstring_view, std::uint64_t bytes) override {
        Sum = Kvetra::SaturatingAdd(Sum, bytes);
    }
    void LeaveDirectory() override {}
    std::uint64_t Total() const override { return Sum; }

  private:
    std::uint64_t Sum = 0;
};

class TApparentSizes final : public TSizeModel {
  public:
    std::uint64_t EntryItem(std::wstring_view, std::uint64_t bytes) const override { return bytes; }
    std::unique_ptr<Kvetra::TTreeMeasure> NewMeasure() const override {
        return std::make_unique<TApparentMeasure>();
    }
    std::uint64_t FixedOverhead() const override { return 0; }
};

}  // namespace

const TSizeModel& ApparentSizes() {
    static const TApparentSizes model;
    return model;
}

}  // namespace Vantorel
