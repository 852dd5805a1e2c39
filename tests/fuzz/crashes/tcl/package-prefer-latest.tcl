# A package preference that no reset could set back.
catch {package prefer latest}
catch {package ifneeded leakbeta 1.0b1 {package provide leakbeta 1.0b1}}
