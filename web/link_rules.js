// Made from exam_link/link_rules.json by cmake/link_rules.cmake: change that file, then build.
'use strict';

const LinkRules = {
  "clockOffset" : 
  {
    "agreementMarginMs" : 100,
    "keptSamples" : 5,
    "maxOffsetMs" : 31622400000,
    "maxRoundTripMs" : 10000
  },
  "details" : 
  {
    "maxExtraPercent" : 200,
    "maxExtraTimes" : 4,
    "maxPaperMinutes" : 300,
    "maxPapers" : 6,
    "maxTextLength" : 80,
    "minExtraPercent" : 1,
    "minPaperMinutes" : 1,
    "textForbiddenCodes" : 
    [
      [ 0, 31 ],
      [ 127, 127 ]
    ]
  },
  "message" : 
  {
    "endSlackMs" : 60000,
    "formatVersion" : 1,
    "maxMessageBytes" : 4096,
    "maxMinutes" : 180,
    "minMinutes" : 1
  },
  "names" : 
  {
    "forbiddenCharacters" : "/+#",
    "forbiddenCodes" : 
    [
      [ 0, 31 ],
      [ 127, 159 ]
    ],
    "maxLength" : 64
  },
  "probes" : 
  {
    "offsetWaitMs" : 1000,
    "perRound" : 5,
    "roundIntervalMs" : 15000,
    "roundSpreadMs" : 5000,
    "spacingMs" : 200,
    "timeoutMs" : 10000,
    "unansweredRoundIntervalMs" : 5000
  },
  "status" : 
  {
    "everySeconds" : 10
  },
  "topics" : 
  {
    "answer" : "pong",
    "probe" : "ping",
    "rooms" : "rooms",
    "root" : "talvenor",
    "state" : "state",
    "status" : "status"
  }
};

if (typeof module === 'object') module.exports = LinkRules;
