// Decodes each TC string given on the command line with the IAB's reference library and prints
// one JSON object a line; exits 1 at the first string it rejects, with the reason.
'use strict';
const { TCString } = require('@iabtcf/core');

const ids = (vector) => {
  const out = [];
  vector.forEach((has, id) => { if (has) out.push(id); });
  return out;
};

for (const encoded of process.argv.slice(2)) {
  try {
    const m = TCString.decode(encoded);
    console.log(JSON.stringify({
      version: m.version,
      cmpId: m.cmpId,
      cmpVersion: m.cmpVersion,
      consentScreen: m.consentScreen,
      consentLanguage: m.consentLanguage,
      vendorListVersion: m.vendorListVersion,
      policyVersion: m.policyVersion,
      isServiceSpecific: m.isServiceSpecific,
      created: m.created.getTime(),
      purposeConsents: ids(m.purposeConsents),
      purposeLegitimateInterests: ids(m.purposeLegitimateInterests),
      specialFeatureOptins: ids(m.specialFeatureOptins),
      vendorConsents: ids(m.vendorConsents),
      vendorLegitimateInterests: ids(m.vendorLegitimateInterests),
      vendorsDisclosed: ids(m.vendorsDisclosed),
    }));
  } catch (e) {
    console.log('rejected: ' + e.message);
    process.exit(1);
  }
}
