#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <map>
#include <string>
#include <string_view>

#include "db/records.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat {

void BesetzSum_Ermitteln(const PgzSatz& pgz);
int BsmSatz_Init(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& tag,
                 const BszSumSatz& sum);
void BsmFkt_Ermitteln(BsmSatz& bsm);
int checkOptimierungsVorschlaege(BsmSatz& bsm);
int Update_BsmSatz(BsmSatz& bsm);
int BssMwt_Ermitteln(std::string_view plg, std::string_view heute);
int Prf_BszKosten(const BszSumSatz& sum, ErrSatz& err);

// While one lives, Update_BsmSatz reads the plan-data counts and sums of a
// band once and takes them from here afterwards. The optimisation keeps one
// per day: it writes proposals and staffing sums but never plan data, and the
// plan group carries its work mark, so the counts of a band stay what they
// were while only its proposal counts move. Only complete reads are kept.
class BandSumsMemo : public ScopedInstance<BandSumsMemo> {
  public:
    // Fill_BssInfo, answered from the memo when the band was read before.
    int32_t fill(BszSumSatz& sum);

  private:
    static std::string key(const BszSumSatz& sum);

    std::map<std::string, BszSumSatz> sums_;
};

}  // namespace staffomat
