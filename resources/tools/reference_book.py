#!/usr/bin/env python3
"""Writes the reference book texts of the SDC editor,
resources/RC/referencebook/commands_eng.txt and commands_rus.txt: twelve
sections in command order, each closed by a line of ten "=", CR LF line ends.
Edit the texts here and run the script from the repository root."""
import os

SEP = "=========="
W = 26  # option column

# Option entries that several commands share.
ADD = ("-add", "Adds the clock to a clock already defined on the same objects.",
       "Добавляет сигнал к уже заданному на тех же объектах.")
RISE_PATH = ("-rise", "Only paths that end with a rising edge.", "Только пути, заканчивающиеся фронтом.")
FALL_PATH = ("-fall", "Only paths that end with a falling edge.", "Только пути, заканчивающиеся спадом.")
TO = ("-to <to_list>", "End points; -rise_to and -fall_to pick one edge.",
       "Конечные точки; -rise_to и -fall_to выбирают один фронт.")
RESET_PATH = ("-reset_path", "Removes earlier path exceptions on the same paths first.",
       "Сначала снимает прежние исключения для тех же путей.")
FROM = ("-from <from_list>", "Start points; -rise_from and -fall_from pick one edge.",
       "Начальные точки; -rise_from и -fall_from выбирают один фронт.")
THROUGH = ("-through <through_list>", "Points the paths pass through.", "Точки, через которые проходят пути.")
IGNORE_CLOCK_LATENCY = ("-ignore_clock_latency", "Clock latency is left out of the check.", "Задержка тактового сигнала не учитывается.")
CLOCK = ("-clock <clock_name>", "Clock the delay refers to.", "Тактовый сигнал, к которому относится задержка.")
CLOCK_FALL = ("-clock_fall", "The delay refers to the falling clock edge.", "Задержка отсчитывается от спада сигнала.")
MIN = ("-min", "The value is used for hold analysis.", "Значение для анализа удержания.")
MAX = ("-max", "The value is used for setup analysis.", "Значение для анализа установки.")
ADD_DELAY = ("-add_delay", "Adds to delays already set on the ports.", "Добавляется к уже заданным задержкам портов.")
NETWORK_LATENCY_INCLUDED = ("-network_latency_included", "The value includes the clock network latency.",
       "Значение включает задержку сети тактового сигнала.")
SOURCE_LATENCY_INCLUDED = ("-source_latency_included", "The value includes the clock source latency.",
       "Значение включает задержку источника тактового сигнала.")
RISE_TRANSITION = ("-rise", "Rising transitions only.", "Только нарастающие переходы.")
FALL_TRANSITION = ("-fall", "Falling transitions only.", "Только спадающие переходы.")

# (command, syntax, description {en, ru}, options [(option, en, ru)], example)
COMMANDS = [
    ("create_clock",
     "create_clock -period <value> [-name <clock_name>] [-waveform <edge_list>] [-add] [<source_objects>]",
     ("Defines a clock of the given period on ports or pins; without objects a virtual clock.",
      "Задает тактовый сигнал с заданным периодом на портах или выводах; без объектов - виртуальный сигнал."),
     [("-period <value>", "Clock period in ns (greater than 0).", "Период тактового сигнала в нс (больше 0)."),
      ("-name <clock_name>", "Name of the clock; by default the name of the first object.",
       "Имя тактового сигнала; по умолчанию имя первого объекта."),
      ("-waveform <edge_list>", "Rising and falling edge times within the period, {rise fall};\ndefault {0 period/2}.",
       "Время фронта и спада внутри периода, {фронт спад};\nпо умолчанию {0 период/2}."),
      ADD,
      ("<source_objects>", "Ports or pins the clock is defined on.", "Порты или выводы, на которых задан сигнал.")],
     "create_clock -name clk -period 10 -waveform {0 5} [get_ports clk]"),
    ("create_generated_clock",
     "create_generated_clock -source <master_pin> [-name <clock_name>] [-divide_by <n>] [-multiply_by <n>] [-duty_cycle <percent>] [-invert] [-edges <edge_list>] [-master_clock <clock>] [-add] <source_objects>",
     ("Defines a clock derived from a master clock by division, multiplication or edges.",
      "Задает тактовый сигнал, производный от опорного: делением, умножением или по фронтам."),
     [("-source <master_pin>", "Port or pin of the master clock.", "Порт или вывод опорного сигнала."),
      ("-name <clock_name>", "Name of the generated clock.", "Имя производного сигнала."),
      ("-divide_by <n>", "Divides the master frequency by n.", "Делит частоту опорного сигнала на n."),
      ("-multiply_by <n>", "Multiplies the master frequency by n.", "Умножает частоту опорного сигнала на n."),
      ("-duty_cycle <percent>", "High time in percent of the period (with -multiply_by).",
       "Длительность высокого уровня в процентах периода (с -multiply_by)."),
      ("-invert", "Inverts the generated waveform.", "Инвертирует производный сигнал."),
      ("-edges <edge_list>", "Three master edges, counted from 1, that make the\nrise, fall and next rise: {1 3 5}.",
       "Три фронта опорного сигнала, считая с 1, задающие\nфронт, спад и следующий фронт: {1 3 5}."),
      ("-master_clock <clock>", "Master clock when several reach the source pin.",
       "Опорный сигнал, если на вывод приходят несколько."),
      ADD,
      ("<source_objects>", "Ports or pins the generated clock is defined on.",
       "Порты или выводы, на которых задан производный сигнал.")],
     "create_generated_clock -name clk_div2 -source [get_ports clk] -divide_by 2 [get_pins div/q]"),
    ("set_false_path",
     "set_false_path [-setup | -hold] [-rise | -fall] [-from <from_list>] [-through <through_list>] [-to <to_list>] [-reset_path]",
     ("Excludes the paths from, through and to the given points from timing analysis.",
      "Исключает пути от, через и к заданным точкам из временного анализа."),
     [("-setup", "Only setup checks are removed.", "Снимаются только проверки установки."),
      ("-hold", "Only hold checks are removed.", "Снимаются только проверки удержания."),
      RISE_PATH,
      FALL_PATH,
      ("-from <from_list>", "Start points: clocks, ports, pins or cells;\n-rise_from and -fall_from pick one edge.",
       "Начальные точки: сигналы, порты, выводы или ячейки;\n-rise_from и -fall_from выбирают один фронт."),
      ("-through <through_list>", "Points the paths pass through; -rise_through, -fall_through.",
       "Точки, через которые проходят пути; -rise_through, -fall_through."),
      TO,
      RESET_PATH],
     "set_false_path -from [get_clocks clk_a] -to [get_clocks clk_b]"),
    ("set_multicycle_path",
     "set_multicycle_path <path_multiplier> [-setup | -hold] [-rise | -fall] [-start | -end] [-from <from_list>] [-through <through_list>] [-to <to_list>] [-reset_path]",
     ("Allows the given number of clock cycles for the checks of the paths.",
      "Разрешает заданное число тактов для проверок путей."),
     [("<path_multiplier>", "Number of cycles allowed (a whole number).", "Допустимое число тактов (целое число)."),
      ("-setup", "The multiplier applies to setup checks (the default).",
       "Множитель относится к проверкам установки (по умолчанию)."),
      ("-hold", "The multiplier applies to hold checks.", "Множитель относится к проверкам удержания."),
      RISE_PATH,
      FALL_PATH,
      ("-start", "Cycles are counted in the launching clock.", "Такты считаются по запускающему сигналу."),
      ("-end", "Cycles are counted in the capturing clock.", "Такты считаются по принимающему сигналу."),
      FROM,
      THROUGH,
      TO,
      RESET_PATH],
     "set_multicycle_path 2 -setup -from [get_pins a_reg/CK] -to [get_pins b_reg/D]"),
    ("set_max_delay",
     "set_max_delay <delay_value> [-from <from_list>] [-through <through_list>] [-to <to_list>] [-ignore_clock_latency] [-reset_path]",
     ("Sets the largest delay allowed on the paths, in ns, in place of the clock-based check.",
      "Задает наибольшую допустимую задержку путей в нс вместо проверки по тактовому сигналу."),
     [("<delay_value>", "Largest delay in ns.", "Наибольшая задержка в нс."),
      FROM,
      THROUGH,
      TO,
      IGNORE_CLOCK_LATENCY,
      RESET_PATH],
     "set_max_delay 5 -from [get_ports cfg*] -to [get_cells cfg_reg*]"),
    ("set_min_delay",
     "set_min_delay <delay_value> [-from <from_list>] [-through <through_list>] [-to <to_list>] [-ignore_clock_latency] [-reset_path]",
     ("Sets the smallest delay required on the paths, in ns, in place of the clock-based check.",
      "Задает наименьшую требуемую задержку путей в нс вместо проверки по тактовому сигналу."),
     [("<delay_value>", "Smallest delay in ns; may be negative.", "Наименьшая задержка в нс; может быть отрицательной."),
      FROM,
      THROUGH,
      TO,
      IGNORE_CLOCK_LATENCY,
      RESET_PATH],
     "set_min_delay 0.5 -from [get_ports cfg*] -to [get_cells cfg_reg*]"),
    ("set_input_delay",
     "set_input_delay <delay_value> [-clock <clock_name>] [-clock_fall] [-rise | -fall] [-min | -max] [-add_delay] [-network_latency_included] [-source_latency_included] <port_pin_list>",
     ("Sets the arrival time of signals at input ports relative to a clock edge, in ns.",
      "Задает время прихода сигналов на входные порты относительно фронта тактового сигнала, в нс."),
     [("<delay_value>", "Arrival time in ns after the clock edge.", "Время прихода в нс после фронта сигнала."),
      CLOCK,
      CLOCK_FALL,
      ("-rise", "Applies to rising input transitions only.", "Только для нарастающих переходов входа."),
      ("-fall", "Applies to falling input transitions only.", "Только для спадающих переходов входа."),
      MIN,
      MAX,
      ADD_DELAY,
      NETWORK_LATENCY_INCLUDED,
      SOURCE_LATENCY_INCLUDED,
      ("<port_pin_list>", "Input ports or pins.", "Входные порты или выводы.")],
     "set_input_delay 2 -clock clk -max [get_ports {din[*]}]"),
    ("set_output_delay",
     "set_output_delay <delay_value> [-clock <clock_name>] [-clock_fall] [-rise | -fall] [-min | -max] [-add_delay] [-network_latency_included] [-source_latency_included] <port_pin_list>",
     ("Sets the time the outside needs at output ports before a clock edge, in ns.",
      "Задает время, требуемое внешней схеме на выходных портах до фронта тактового сигнала, в нс."),
     [("<delay_value>", "Required time in ns before the clock edge.", "Требуемое время в нс до фронта сигнала."),
      CLOCK,
      CLOCK_FALL,
      ("-rise", "Applies to rising output transitions only.", "Только для нарастающих переходов выхода."),
      ("-fall", "Applies to falling output transitions only.", "Только для спадающих переходов выхода."),
      MIN,
      MAX,
      ADD_DELAY,
      NETWORK_LATENCY_INCLUDED,
      SOURCE_LATENCY_INCLUDED,
      ("<port_pin_list>", "Output ports or pins.", "Выходные порты или выводы.")],
     "set_output_delay 3 -clock clk -max [get_ports {dout[*]}]"),
    ("set_clock_latency",
     "set_clock_latency <delay_value> [-rise | -fall] [-min | -max] [-early | -late] [-source] [-clock <clock_list>] <object_list>",
     ("Sets the latency of clocks, or of the clock at pins and ports, in ns.",
      "Задает задержку тактовых сигналов или сигнала на выводах и портах, в нс."),
     [("<delay_value>", "Latency in ns.", "Задержка в нс."),
      ("-rise", "Applies to the rising clock edge only.", "Только для фронта сигнала."),
      ("-fall", "Applies to the falling clock edge only.", "Только для спада сигнала."),
      MIN,
      MAX,
      ("-early", "Early source latency.", "Ранняя задержка источника."),
      ("-late", "Late source latency.", "Поздняя задержка источника."),
      ("-source", "The latency from the clock source to its definition point;\nwithout it the network latency.",
       "Задержка от источника до точки задания сигнала;\nбез нее - задержка сети."),
      ("-clock <clock_list>", "Applies to these clocks at the objects only.",
       "Только для этих сигналов на объектах."),
      ("<object_list>", "Clocks, ports or pins.", "Тактовые сигналы, порты или выводы.")],
     "set_clock_latency 1.5 -source [get_clocks clk]"),
    ("set_input_transition",
     "set_input_transition <transition> [-rise | -fall] [-min | -max] <port_list>",
     ("Sets the transition time of signals arriving at input ports, in ns.",
      "Задает время переключения сигналов на входных портах, в нс."),
     [("<transition>", "Transition time in ns.", "Время переключения в нс."),
      RISE_TRANSITION,
      FALL_TRANSITION,
      MIN,
      MAX,
      ("<port_list>", "Input ports.", "Входные порты.")],
     "set_input_transition 0.2 -max [all_inputs]"),
    ("set_clock_uncertainty",
     "set_clock_uncertainty <uncertainty> [-setup | -hold] [-rise | -fall] [-from <from_clock>] [-to <to_clock>] [<object_list>]",
     ("Adds uncertainty (jitter, skew margin) to clocks or between two clocks, in ns.",
      "Добавляет неопределенность (дрожание, запас на перекос) к сигналам или между двумя сигналами, в нс."),
     [("<uncertainty>", "Uncertainty in ns.", "Неопределенность в нс."),
      ("-setup", "Applies to setup checks only.", "Только для проверок установки."),
      ("-hold", "Applies to hold checks only.", "Только для проверок удержания."),
      ("-rise", "Rising clock edges only.", "Только фронты сигнала."),
      ("-fall", "Falling clock edges only.", "Только спады сигнала."),
      ("-from <from_clock>", "Launching clock of an inter-clock uncertainty;\n-rise_from, -fall_from pick one edge.",
       "Запускающий сигнал межсигнальной неопределенности;\n-rise_from, -fall_from выбирают один фронт."),
      ("-to <to_clock>", "Capturing clock; -rise_to, -fall_to pick one edge.",
       "Принимающий сигнал; -rise_to, -fall_to выбирают один фронт."),
      ("<object_list>", "Clocks, ports or pins (without -from and -to).",
       "Тактовые сигналы, порты или выводы (без -from и -to).")],
     "set_clock_uncertainty -setup 0.2 [get_clocks clk]"),
    ("set_clock_transition",
     "set_clock_transition <transition> [-rise | -fall] [-min | -max] <clock_list>",
     ("Sets the transition time of ideal clocks at their register pins, in ns.",
      "Задает время переключения идеальных тактовых сигналов на выводах регистров, в нс."),
     [("<transition>", "Transition time in ns.", "Время переключения в нс."),
      RISE_TRANSITION,
      FALL_TRANSITION,
      MIN,
      MAX,
      ("<clock_list>", "Clocks.", "Тактовые сигналы.")],
     "set_clock_transition 0.1 [get_clocks clk]"),
]

HEADINGS = {
    0: ("Description:", "Options:", "Example:", "Name", "Description"),
    1: ("Описание:", "Опции:", "Пример:", "Название", "Описание"),
}


def section(command, lang):
    name, syntax, description, options, example = command
    head_desc, head_opts, head_ex, col_name, col_desc = HEADINGS[lang]
    lines = [name, "", head_desc, "  " + syntax, "  " + description[lang], "", head_opts,
             "  " + col_name.ljust(W) + col_desc, "  " + "-" * (W + 50)]
    for i, (option, en, ru) in enumerate(options):
        text = (en, ru)[lang].split("\n")
        if len(option) >= W:
            lines.append("  " + option)
            lines.append("  " + " " * W + text[0])
        else:
            lines.append("  " + option.ljust(W) + text[0])
        for more in text[1:]:
            lines.append("  " + " " * W + more)
        if i + 1 < len(options):
            lines.append("")
    lines += ["", head_ex, "  " + example]
    return lines


def main():
    out_dir = os.path.join("resources", "RC", "referencebook")
    for lang, file_name in ((0, "commands_eng.txt"), (1, "commands_rus.txt")):
        lines = [SEP]
        for command in COMMANDS:
            lines += section(command, lang)
            lines.append(SEP)
        with open(os.path.join(out_dir, file_name), "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
