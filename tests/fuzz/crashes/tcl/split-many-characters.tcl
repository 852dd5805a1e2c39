catch {split [string repeat x 1000000] [string repeat y 20000]}
catch {split [string repeat x 2000000] {}}
