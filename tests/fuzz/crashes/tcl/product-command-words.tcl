# A program command's words of 4 MB ran into the CPU-time limit.
catch {zk_lib_cell LUT4 LE [string repeat "A=a\n" 1000000] {} {}}
catch {zk_lib_ip IP [string repeat "A=a\n" 1000000]}
catch {zk_inst u [string repeat "A=a " 1000000]}
