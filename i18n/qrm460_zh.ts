<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>ConfigFile</name>
    <message>
        <source>您导入的文件不是%1的配置文件。</source>
        <translation>您导入的文件不是%1的配置文件。</translation>
    </message>
    <message>
        <source>浏览配置文件</source>
        <translation>浏览配置文件</translation>
    </message>
    <message>
        <source>保存配置文件</source>
        <translation>保存配置文件</translation>
    </message>
    <message>
        <source>音响配置文件 (*.txt)       </source>
        <translation>音响配置文件 (*.txt)       </translation>
    </message>
    <message>
        <source>导入的数据有错误！</source>
        <translation>导入的数据有错误！</translation>
    </message>
    <message>
        <source>%1 的值 %2 是通信线路专用的字节，上传后设备将无法被读取。</source>
        <translation>%1 的值 %2 是通信线路专用的字节，上传后设备将无法被读取。</translation>
    </message>
</context>
<context>
    <name>Ctl</name>
    <message>
        <source>port  %1  state</source>
        <translation>端口  %1  状态</translation>
    </message>
    <message>
        <source>not present</source>
        <translation>不存在</translation>
    </message>
    <message>
        <source>does not open: </source>
        <translation>无法打开：</translation>
    </message>
    <message>
        <source>opens; answers QRM-460</source>
        <translation>可以打开；应答为 QRM-460</translation>
    </message>
    <message>
        <source>opens; answers model byte %1 (not a QRM-460)</source>
        <translation>可以打开；应答的型号字节为 %1（不是 QRM-460）</translation>
    </message>
    <message>
        <source>opens; no answer to the identification</source>
        <translation>可以打开；识别请求无应答</translation>
    </message>
    <message>
        <source>no QRM-460 answered on any port; connect the unit and switch it on. Ports are the com1 to com12 entries of %1, else the machine&apos;s serial devices.</source>
        <translation>没有任何端口上的 QRM-460 应答；请连接设备并打开电源。端口是 %1 中的 com1 到 com12，没有时是本机的串口设备。</translation>
    </message>
    <message>
        <source>. Nothing was read.</source>
        <translation>。未读取任何设置。</translation>
    </message>
    <message>
        <source>%1 was not changed</source>
        <translation>%1 未被改动</translation>
    </message>
    <message>
        <source>%1 was not written</source>
        <translation>%1 未被写入</translation>
    </message>
    <message>
        <source>saved all settings of the unit to %1</source>
        <translation>已将设备的全部设置保存到 %1</translation>
    </message>
    <message>
        <source>uploading</source>
        <translation>上传中</translation>
    </message>
    <message>
        <source>the unit acknowledged all %1 values of %2, but not the closing request that ends the upload; check the unit&apos;s power and cable, then upload again to be sure it keeps them.</source>
        <translation>设备确认了 %2 的全部 %1 个值，但没有确认结束上传的请求；请检查设备的电源和连线，然后重新上传，以确保设备保留这些设置。</translation>
    </message>
    <message>
        <source>the unit stopped answering at request %1 of %2, so it now holds some new and some old settings; check the unit&apos;s power and cable, then upload again.</source>
        <translation>设备在第 %1 个请求（共 %2 个）处停止应答，因此现在部分设置是新的，部分是旧的；请检查设备的电源和连线，然后重新上传。</translation>
    </message>
    <message>
        <source>uploaded all settings of %1 to the unit</source>
        <translation>已将 %1 的全部设置上传到设备</translation>
    </message>
    <message>
        <source>nothing was compared</source>
        <translation>未做任何比较</translation>
    </message>
    <message>
        <source>the unit holds every value of %1</source>
        <translation>设备保存的每个值都与 %1 相同</translation>
    </message>
    <message>
        <source>%1 of %2 settings differ between %3 (left) and the unit (right); &apos;qrm460-ctl upload %3&apos; makes the unit match the file</source>
        <translation>%3（左）与设备（右）之间，%2 项设置中有 %1 项不同；“qrm460-ctl upload %3”可使设备与该文件一致</translation>
    </message>
    <message>
        <source> (no answer in time; the link is closed)</source>
        <translation>（未及时应答；连接已关闭）</translation>
    </message>
    <message>
        <source> (answered No: nothing is asked on the command line)</source>
        <translation>（已回答“否”：命令行上不作任何询问）</translation>
    </message>
    <message>
        <source>--ports needs the name of a file that lists the units</source>
        <translation>--ports 需要一个列出各台设备的文件名</translation>
    </message>
    <message>
        <source>give --ports once</source>
        <translation>--ports 只能给一次</translation>
    </message>
    <message>
        <source>--port needs a port: a number from 1 to 12, a device path or tcp://HOST:PORT</source>
        <translation>--port 需要一个端口：1 到 12 的数字、设备路径或 tcp://HOST:PORT</translation>
    </message>
    <message>
        <source>--file needs the name of a configuration file</source>
        <translation>--file 需要一个配置文件名</translation>
    </message>
    <message>
        <source>--port needs a port number from 1 to 12, not &quot;%1&quot;</source>
        <translation>--port 需要 1 到 12 的端口号，而不是“%1”</translation>
    </message>
    <message>
        <source>--port: %1</source>
        <translation>--port：%1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>没有给出命令</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>%1 takes no %2</source>
        <translation>%1 不接受 %2</translation>
    </message>
    <message>
        <source>%1 works on one unit: give one --port (several, or --ports, go with read, upload and verify)</source>
        <translation>%1 只对一台设备操作：请只给一个 --port（多个 --port 或 --ports 用于 read、upload 和 verify）</translation>
    </message>
    <message>
        <source>give the units either as --port options or in --ports, not both</source>
        <translation>请用 --port 选项或 --ports 列表给出设备，不能两者同时使用</translation>
    </message>
    <message>
        <source>ports takes no FILE: it lists every port</source>
        <translation>ports 不接受 FILE：它列出所有端口</translation>
    </message>
    <message>
        <source>params takes no other word, not &quot;%1&quot;</source>
        <translation>params 不接受其他参数，不能有“%1”</translation>
    </message>
    <message>
        <source>show takes at most one FILE, not also &quot;%1&quot;</source>
        <translation>show 最多接受一个 FILE，不能再有“%1”</translation>
    </message>
    <message>
        <source>show FILE reads no unit, so it takes no --port</source>
        <translation>show FILE 不读取设备，因此不接受 --port</translation>
    </message>
    <message>
        <source>get needs at least one NAME (qrm460-ctl params lists them)</source>
        <translation>get 至少需要一个 NAME（qrm460-ctl params 会列出它们）</translation>
    </message>
    <message>
        <source>set needs at least one NAME=VALUE</source>
        <translation>set 至少需要一个 NAME=VALUE</translation>
    </message>
    <message>
        <source>set takes either --file or --port: a file is edited without a unit</source>
        <translation>set 只能接受 --file 或 --port 之一：编辑文件时不需要设备</translation>
    </message>
    <message>
        <source>diff needs two sides, each a FILE or the word &apos;unit&apos;</source>
        <translation>diff 需要两边，每边是一个 FILE 或单词 &apos;unit&apos;</translation>
    </message>
    <message>
        <source>diff compares the unit with a file, or two files; not the unit with itself</source>
        <translation>diff 比较设备与文件，或两个文件；不能比较设备与它自己</translation>
    </message>
    <message>
        <source>diff of two files reads no unit, so it takes no --port</source>
        <translation>比较两个文件的 diff 不读取设备，因此不接受 --port</translation>
    </message>
    <message>
        <source>%1 needs a FILE</source>
        <translation>%1 需要一个 FILE</translation>
    </message>
    <message>
        <source>%1 takes one FILE, not also &quot;%2&quot;</source>
        <translation>%1 只接受一个 FILE，不能再有“%2”</translation>
    </message>
    <message>
        <source>%1 needs a FILE, not an empty name</source>
        <translation>%1 需要一个 FILE，文件名不能为空</translation>
    </message>
    <message>
        <source>differs</source>
        <translation>有差异</translation>
    </message>
    <message>
        <source>no unit</source>
        <translation>无设备</translation>
    </message>
    <message>
        <source>link lost</source>
        <translation>连接中断</translation>
    </message>
    <message>
        <source>bad file</source>
        <translation>文件有误</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>cannot read the list of units %1: %2; check its name and permissions</source>
        <translation>无法读取设备列表 %1：%2；请检查文件名和权限</translation>
    </message>
    <message>
        <source>%1 lists no unit; write one address a line</source>
        <translation>%1 没有列出任何设备；每行写一个地址</translation>
    </message>
    <message>
        <source>two units are called &quot;%1&quot;; give each unit its own room name</source>
        <translation>有两台设备都叫“%1”；请给每台设备一个自己的房间名</translation>
    </message>
    <message>
        <source>cannot create the folder %1; name a folder you can write to</source>
        <translation>无法创建文件夹 %1；请给出一个你可以写入的文件夹</translation>
    </message>
    <message>
        <source>unit</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>differences</source>
        <translation>差异</translation>
    </message>
    <message>
        <source>why</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>%1 of %2 units failed; see the table above</source>
        <translation>%2 台设备中有 %1 台失败；见上表</translation>
    </message>
    <message>
        <source>; run qrm460-ctl --help to see the commands.</source>
        <translation>；运行 qrm460-ctl --help 查看命令。</translation>
    </message>
    <message>
        <source>&apos;qrm460-ctl params&apos; lists every name with its range</source>
        <translation>“qrm460-ctl params”列出每个名称及其范围</translation>
    </message>
    <message>
        <source>set --file</source>
        <translation>set --file</translation>
    </message>
    <message>
        <source>%1 is not kept in a configuration file, only by the unit; set it without --file. %2 was not changed.</source>
        <translation>%1 不保存在配置文件中，只保存在设备里；请不带 --file 设置它。%2 未被改动。</translation>
    </message>
    <message>
        <source>%1; %2 was not changed.</source>
        <translation>%1；%2 未被改动。</translation>
    </message>
    <message>
        <source>%1 already holds these values; it was not rewritten</source>
        <translation>%1 已经是这些值；未重写</translation>
    </message>
    <message>
        <source>%1 = %2 in %3</source>
        <translation>%3 中 %1 = %2</translation>
    </message>
    <message>
        <source>the panel sends %1 to the unit only with an upload of all settings; use &apos;qrm460-ctl set --file FILE %1=...&apos; and &apos;qrm460-ctl upload FILE&apos;. Nothing was sent.</source>
        <translation>控制面板只在上传全部设置时把 %1 发送给设备；请使用“qrm460-ctl set --file FILE %1=...”和“qrm460-ctl upload FILE”。未发送任何内容。</translation>
    </message>
    <message>
        <source>the unit did not answer %1 of %2; the values before it were set. Check the unit&apos;s power and cable, then try again.</source>
        <translation>设备没有应答 %2 的%1；在它之前的值已设置。请检查设备的电源和连线，然后再试一次。</translation>
    </message>
    <message>
        <source>the read of %1 before the setting</source>
        <translation>设置前对 %1 的读取</translation>
    </message>
    <message>
        <source>%1 %2 is above %3 %4; sending %4, as the panel does</source>
        <translation>%1 %2 高于 %3 %4；与控制面板一样，发送 %4</translation>
    </message>
    <message>
        <source>the setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>the unit refused %1 %2 (it answered %3 instead of %4) and keeps its key</source>
        <translation>设备拒绝了 %1 %2（应答为 %3 而不是 %4），保持原来的音调</translation>
    </message>
    <message>
        <source>%1 = %2 (sent %3)</source>
        <translation>%1 = %2（已发送 %3）</translation>
    </message>
    <message>
        <source>there is no setting named &quot;%1&quot;%2; %3</source>
        <translation>没有名为“%1”的设置%2；%3</translation>
    </message>
    <message>
        <source> (did you mean %1?)</source>
        <translation>（是不是 %1？）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not NAME=VALUE; write for example mic1.57hz=-3dB</source>
        <translation>“%1”不是 NAME=VALUE 的形式；例如写作 mic1.57hz=-3dB</translation>
    </message>
    <message>
        <source>nothing was shown</source>
        <translation>未显示任何内容</translation>
    </message>
    <message>
        <source>the unit cannot be asked for %1: it has no read request for it (the panel never reads it either)</source>
        <translation>无法向设备询问 %1：设备没有它的读取请求（控制面板也从不读取它）</translation>
    </message>
    <message>
        <source>the unit did not answer the read of %1; check the unit&apos;s power and cable, then try again</source>
        <translation>设备没有应答对 %1 的读取；请检查设备的电源和连线，然后再试一次</translation>
    </message>
    <message>
        <source>. Nothing was set.</source>
        <translation>。未设置任何值。</translation>
    </message>
    <message>
        <source>%1 of %2 settings differ</source>
        <translation>%2 项设置中有 %1 项不同</translation>
    </message>
    <message>
        <source>%1 (raw %2)</source>
        <translation>%1（原始值 %2）</translation>
    </message>
    <message>
        <source>AUTO, BGM or AUX (%1)</source>
        <translation>AUTO、BGM 或 AUX（%1）</translation>
    </message>
    <message>
        <source>flat1 to flat5, natural, sharp1 to sharp5 (%1)</source>
        <translation>flat1 到 flat5、natural、sharp1 到 sharp5（%1）</translation>
    </message>
    <message>
        <source>%1 to %2, %3 to %4 (%5)</source>
        <translation>%1 到 %2，%3 到 %4（%5）</translation>
    </message>
    <message>
        <source>%1 to %2 (%3)</source>
        <translation>%1 到 %2（%3）</translation>
    </message>
    <message>
        <source>%1.min %2 would stand above %1.max %3; set the maximum first</source>
        <translation>%1.min %2 将高于 %1.max %3；请先设置最大值</translation>
    </message>
    <message>
        <source>%1.max %2 would stand below %1.min %3; set the minimum first</source>
        <translation>%1.max %2 将低于 %1.min %3；请先设置最小值</translation>
    </message>
    <message>
        <source>check the permissions of the file and its folder (you need to write both), or name a file in a folder you can write to</source>
        <translation>请检查该文件及其所在文件夹的权限（两者都需要可写），或给出一个位于你可以写入的文件夹中的文件</translation>
    </message>
    <message>
        <source>that folder is on a read-only file system; name a file elsewhere</source>
        <translation>该文件夹位于只读文件系统上；请给出其他位置的文件</translation>
    </message>
    <message>
        <source>free some space on that disk, or name a file on another one</source>
        <translation>请在该磁盘上腾出一些空间，或给出另一个磁盘上的文件</translation>
    </message>
    <message>
        <source>the file size limit of this session is too small (see &apos;ulimit -f&apos;); raise it or name a file elsewhere</source>
        <translation>本会话的文件大小限制太小（见“ulimit -f”）；请调高限制或给出其他位置的文件</translation>
    </message>
    <message>
        <source>name a file in an existing folder</source>
        <translation>请给出一个位于已有文件夹中的文件</translation>
    </message>
    <message>
        <source>name a configuration file, not a folder or a device</source>
        <translation>请给出一个配置文件，而不是文件夹或设备</translation>
    </message>
    <message>
        <source>name another file</source>
        <translation>请给出另一个文件</translation>
    </message>
    <message>
        <source>%1 does not exist; give the path of a configuration file saved by &apos;qrm460-ctl read&apos; or the panel</source>
        <translation>%1 不存在；请给出由“qrm460-ctl read”或控制面板保存的配置文件的路径</translation>
    </message>
    <message>
        <source>%1 is not a QRM-460 configuration file: its section [%2] has no line %3=%4; give a file saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was sent.</source>
        <translation>%1 不是 QRM-460 配置文件：它的 [%2] 节中没有 %3=%4 这一行；请给出由“qrm460-ctl read”或控制面板保存的文件。未发送任何内容。</translation>
    </message>
    <message>
        <source>%1: the value &quot;%2&quot; of %3 is not one its setting can take (bank values 0 to 255; INPUTSELECT 0 to %4, %4 meaning no input selected; EX, MUTE, LOCK a number; volumes 0 to %5; modes 0 to %6, effect 0 to %7); correct that line and try again. Nothing was sent.</source>
        <translation>%1：%3 的值“%2”不是该设置可以取的值（各库的值为 0 到 255；INPUTSELECT 为 0 到 %4，%4 表示未选择输入；EX、MUTE、LOCK 为数字；音量为 0 到 %5；模式为 0 到 %6，效果为 0 到 %7）；请改正该行后再试一次。未发送任何内容。</translation>
    </message>
    <message>
        <source>QRM-460 on port %1 (%2)</source>
        <translation>端口 %1（%2）上的 QRM-460</translation>
    </message>
    <message>
        <source>QRM-460 at %1</source>
        <translation>位于 %1 的 QRM-460</translation>
    </message>
    <message>
        <source>cannot save to %1: %2; %3</source>
        <translation>无法保存到 %1：%2；%3</translation>
    </message>
    <message>
        <source>reading  </source>
        <translation>读取中  </translation>
    </message>
    <message>
        <source>the unit answered request %1 of %2 with a value that setting cannot hold; %3. Switch the unit off and on, then try again.</source>
        <translation>设备对第 %1 个请求（共 %2 个）的应答是该设置无法取的值；%3。请关闭设备电源再打开，然后再试一次。</translation>
    </message>
    <message>
        <source>the unit stopped answering at request %1 of %2; %3. Check the unit&apos;s power and cable, then run the command again.</source>
        <translation>设备在第 %1 个请求（共 %2 个）处停止应答；%3。请检查设备的电源和连线，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>&apos;qrm460-ctl ports&apos; shows what each port holds</source>
        <translation>“qrm460-ctl ports”显示每个端口上有什么</translation>
    </message>
    <message>
        <source>it leads to %1, which does not exist</source>
        <translation>它指向不存在的 %1</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>没有该设备</translation>
    </message>
    <message>
        <source>opens, but cannot be set to 9600 baud 8N1</source>
        <translation>可以打开，但无法设置为 9600 波特 8N1</translation>
    </message>
    <message>
        <source>port %1 does not exist: there is no com%1 in %2 and fewer than %1 serial devices; plug in the adapter or start the unit simulator on that port</source>
        <translation>端口 %1 不存在：%2 中没有 com%1，且串口设备少于 %1 个；请插上适配器，或在该端口上启动设备模拟器</translation>
    </message>
    <message>
        <source>port %1 (%2) does not open: %3; %4</source>
        <translation>端口 %1（%2）：%3；%4</translation>
    </message>
    <message>
        <source>port %1 (%2)</source>
        <translation>端口 %1（%2）</translation>
    </message>
    <message>
        <source>%1 does not open: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 %2; check that it is a serial port</source>
        <translation>%1 %2；请检查它是否是串口</translation>
    </message>
    <message>
        <source>the device on %1 answers the identification with model byte %2, not the QRM-460&apos;s %3; this tool works with the QRM-460 only</source>
        <translation>%1 上的设备对识别请求应答的型号字节是 %2，而不是 QRM-460 的 %3；本工具只能用于 QRM-460</translation>
    </message>
    <message>
        <source>nothing on %1 answered the identification request; check that the unit is switched on and its cable is on this port</source>
        <translation>%1 上没有任何设备应答识别请求；请检查设备是否已打开电源，连线是否接在这个端口上</translation>
    </message>
    <message>
        <source>no QRM-460 found: none of ports 1 to 12 opens; connect the unit (or start the unit simulator), and %1</source>
        <translation>未找到 QRM-460：端口 1 到 12 都无法打开；请连接设备（或启动设备模拟器）；%1</translation>
    </message>
    <message>
        <source>no QRM-460 found: no QRM-460 answered on ports %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</source>
        <translation>未找到 QRM-460：端口 %1 上都没有 QRM-460 应答（其他端口无法打开）；请检查设备是否已打开电源、连线是否插好；%2</translation>
    </message>
    <message>
        <source>no QRM-460 found: no QRM-460 answered on port %1 (the other ports do not open); check that the unit is switched on and its cable plugged in; %2</source>
        <translation>未找到 QRM-460：端口 %1 上没有 QRM-460 应答（其他端口无法打开）；请检查设备是否已打开电源、连线是否插好；%2</translation>
    </message>
    <message>
        <source>device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>cannot save to %1: %2; the settings were read but not saved: %3, then read again.</source>
        <translation>无法保存到 %1：%2；设置已读出，但未能保存：%3，然后重新读取。</translation>
    </message>
    <message>
        <source>cannot write %1 into %2: %3; %2 was not changed.</source>
        <translation>无法把 %1 写入 %2：%3；%2 未被改动。</translation>
    </message>
    <message>
        <source>cannot write %1: %2; it was not changed: %3, then try again.</source>
        <translation>无法写入 %1：%2；它未被改动：%3，然后再试一次。</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>TAKES</source>
        <translation>取值</translation>
    </message>
    <message>
        <source>FACTORY</source>
        <translation>出厂值</translation>
    </message>
    <message>
        <source>USED BY</source>
        <translation>用于</translation>
    </message>
    <message>
        <source>cannot read %1: %2; check the name and the file&apos;s permissions</source>
        <translation>无法读取 %1：%2；请检查文件名和文件的权限</translation>
    </message>
    <message>
        <source>BANK</source>
        <translation>库</translation>
    </message>
    <message>
        <source>PRESET</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>PARAMETER</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>READ-OUT</source>
        <translation>显示值</translation>
    </message>
    <message>
        <source>RAW</source>
        <translation>原始值</translation>
    </message>
    <message>
        <source>%1 exists and is not a QRM-460 configuration file; name a new file or one saved by &apos;qrm460-ctl read&apos; or the panel. Nothing was read, and %1 was not changed.</source>
        <translation>%1 已存在，但不是 QRM-460 配置文件；请给出一个新文件名，或由“qrm460-ctl read”或面板保存的配置文件。没有读取任何设置，%1 没有改变。</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>%1 and %2 name the same unit; list each unit once</source>
        <translation>%1 和 %2 是同一台设备；每台设备只能列出一次</translation>
    </message>
    <message>
        <source>the rooms &quot;%1&quot; and &quot;%2&quot; would share the file %3.txt (a file name keeps letters, digits, &apos;-&apos;, &apos;_&apos; and &apos;.&apos;); give them names that differ there</source>
        <translation>房间“%1”和“%2”会用同一个文件 %3.txt（文件名只保留字母、数字、“-”、“_”和“.”）；请给它们在这些字符上不同的名字</translation>
    </message>
    <message>
        <source>%1 is a file; a read of several units saves one file per room in a folder: name a folder (end a new one&apos;s name with /)</source>
        <translation>%1 是一个文件；读取多台设备时，每个房间的设置各存为文件夹中的一个文件：请给出一个文件夹（新文件夹的名字以 / 结尾）</translation>
    </message>
    <message>
        <source>there is no folder %1; a read of several units saves one file per room in a folder: name an existing folder, or write %1/ to create it</source>
        <translation>没有文件夹 %1；读取多台设备时，每个房间的设置各存为文件夹中的一个文件：请给出一个已有的文件夹，或写成 %1/ 来新建它</translation>
    </message>
    <message>
        <source>file</source>
        <translation>配置文件</translation>
    </message>
    <message>
        <source>%1.min %2 would stand above %1.max %3; give a minimum at or below the maximum, or both in one command</source>
        <translation>%1.min %2 会高于 %1.max %3；请给出不高于最大值的最小值，或在同一条命令里同时给出两者</translation>
    </message>
    <message>
        <source>%1.max %2 would stand below %1.min %3; give a maximum at or above the minimum, or both in one command</source>
        <translation>%1.max %2 会低于 %1.min %3；请给出不低于最小值的最大值，或在同一条命令里同时给出两者</translation>
    </message>
    <message>
        <source>master</source>
        <translation>主音量</translation>
    </message>
    <message>
        <source>power-on</source>
        <translation>开机</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入选择</translation>
    </message>
    <message>
        <source>Exciter</source>
        <translation>激励</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>变调</translation>
    </message>
    <message>
        <source>raw:0 or raw:1</source>
        <translation>raw:0 或 raw:1</translation>
    </message>
    <message>
        <source>raw:0 to raw:%1</source>
        <translation>raw:0 到 raw:%1</translation>
    </message>
    <message>
        <source>%1 or %2 (%3)</source>
        <translation>%1 或 %2（%3）</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 到 %2</translation>
    </message>
    <message>
        <source>%1 takes %2, not &quot;%3&quot;</source>
        <translation>%1 可取 %2，不能是“%3”</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be %2 for %3; write one of them</source>
        <translation>对 %3 来说，“%1”可能是 %2；请写出其中一个</translation>
    </message>
    <message>
        <source> or </source>
        <translation> 或 </translation>
    </message>
    <message>
        <source>%1 has no step at %2; the nearest steps are %3 or %4</source>
        <translation>%1 没有 %2 这一档；最接近的是 %3 或 %4</translation>
    </message>
    <message>
        <source>%1: %2=%3 can never be read back from the unit: it answers %4 and %5 only as the line&apos;s own keep-alive and key bytes, so once a setting holds one no read could finish; correct that line (bank values 0 to 255 but %4 and %5) and try again. Nothing was sent.</source>
        <translation>%1：%2=%3 永远无法从设备读回：设备只把 %4 和 %5 用作通信线路自己的保持连接字节和变调字节，一个设置一旦存有其中之一，任何读取都无法完成；请改正这一行（预设值为 0 到 255，%4 和 %5 除外）后再试。没有发送任何数据。</translation>
    </message>
    <message>
        <source>%1:%2: %3; the line is ignored</source>
        <translation>%1:%2：%3；这一行不算</translation>
    </message>
    <message>
        <source>%1: %2; no port of it is used</source>
        <translation>%1：%2；其中的端口都不使用</translation>
    </message>
    <message>
        <source>cannot read the list of units %1: %2</source>
        <translation>无法读取设备列表 %1：%2</translation>
    </message>
    <message>
        <source>Usage: qrm460-ctl ports
       qrm460-ctl read FILE [--port PORT]
       qrm460-ctl upload FILE [--port PORT]
       qrm460-ctl verify FILE [--port PORT]
       qrm460-ctl read|upload|verify FILE|FOLDER
                  (--port PORT --port PORT... | --ports LIST)
       qrm460-ctl params [--names]
       qrm460-ctl show [FILE] [--json] [--port PORT]
       qrm460-ctl get NAME... [--raw] [--port PORT]
       qrm460-ctl set NAME=VALUE... [--file FILE | --port PORT]
       qrm460-ctl diff A B [--port PORT]
Reads, uploads, checks and edits the settings of a QRM-460 effect processor,
with the panel&apos;s frames, its parameter names and read-outs, and its
configuration file format.

Commands:
  ports         list ports 1 to 12: device, whether it opens, the answer to
                identification
  read FILE     read all settings (211 requests) and save them to FILE
  upload FILE   check the whole of FILE, then upload it (212 requests)
  verify FILE   read the unit and list every setting that differs from FILE
  params        list every setting&apos;s name, range and read-outs
  show [FILE]   every setting of FILE (or of the unit) with its read-out and
                raw value
  get NAME...   read those settings from the unit and print their read-outs,
                one a line
  set NAME=VALUE...
                send each value as the panel&apos;s control does; VALUE is a
                read-out (-3dB, 184ms, BGM, on, flat 3), a number in the
                read-out&apos;s unit (-3 is -3dB, 12 on a delay is 12ms) or
                raw:N, the stored byte N
  diff A B      list every setting that differs; A and B are files or the
                word &apos;unit&apos;

Names: BANKPRESET.PARAM as on the panel (music1.57hz, mic1.mic-lowcut,
ktv2.echo-a-rep, eff2.echo-vol), master.music|mic|echo,
poweron.music|mic|echo.min|max|mode, mute, lock, exciter, input, key.
&apos;qrm460-ctl params&apos; lists them all.

Options:
  --port PORT   use this port alone instead of scanning ports 1 to 12 for the
                unit: a number 1 to 12, a device path, tcp://HOST:PORT (a
                serial device server&apos;s raw TCP port) or rfc2217://HOST:PORT
                (Telnet with COM-port control)
  --ports LIST  read, upload, verify: every unit of LIST at once (one address
                a line, then an optional room name); several --port options
                do the same. A read saves FOLDER/ROOM.txt per unit; an upload
                or verify of a FOLDER takes ROOM.txt from it, of a FILE the
                same file for every unit
  --file FILE   set: edit FILE (in one replacement) instead of the unit
  --json        show: one JSON array for scripts
  --raw         get: print raw values instead of read-outs
  --names       params: the names alone
  --lang zh|en  the language of the messages (the locale&apos;s by default)
  -h, --help    show this help

Exit codes: 0 success, 1 differences (verify, diff), 2 usage (unknown name,
value out of range), 3 no unit found, 4 link lost, 5 bad file, 6 the unit
refused the value.
</source>
        <translation>用法：qrm460-ctl ports
      qrm460-ctl read FILE [--port PORT]
      qrm460-ctl upload FILE [--port PORT]
      qrm460-ctl verify FILE [--port PORT]
      qrm460-ctl read|upload|verify FILE|FOLDER
                 (--port PORT --port PORT... | --ports LIST)
      qrm460-ctl params [--names]
      qrm460-ctl show [FILE] [--json] [--port PORT]
      qrm460-ctl get NAME... [--raw] [--port PORT]
      qrm460-ctl set NAME=VALUE... [--file FILE | --port PORT]
      qrm460-ctl diff A B [--port PORT]
读取、上传、核对和编辑 QRM-460 效果器的设置，使用与控制面板相同的帧、
参数名称和显示值，以及相同的配置文件格式。

命令：
  ports         列出端口 1 到 12：设备、能否打开、对识别请求的应答
  read FILE     读取全部设置（211 个请求）并保存到 FILE
  upload FILE   检查整个 FILE，然后上传（212 个请求）
  verify FILE   读取设备，列出与 FILE 不同的每项设置
  params        列出每项设置的名称、范围和显示值
  show [FILE]   FILE（或设备）的每项设置及其显示值和原始值
  get NAME...   从设备读取这些设置并打印其显示值，每行一个
  set NAME=VALUE...
                像控制面板的控件那样发送每个值；VALUE 是显示值
                （-3dB、184ms、BGM、on、flat 3）、按显示值单位写的数字
                （-3 即 -3dB，延时写 12 即 12ms），或 raw:N，即存储的字节 N
  diff A B      列出不同的每项设置；A 和 B 是文件或单词 &apos;unit&apos;

名称：与控制面板相同的 BANKPRESET.PARAM（music1.57hz、mic1.mic-lowcut、
ktv2.echo-a-rep、eff2.echo-vol），master.music|mic|echo，
poweron.music|mic|echo.min|max|mode，mute、lock、exciter、input、key。
“qrm460-ctl params”会全部列出。

选项：
  --port PORT   只使用这个端口，而不是在端口 1 到 12 中查找设备：1 到 12 的
                数字、设备路径、tcp://HOST:PORT（串口服务器的原始 TCP 端口）
                或 rfc2217://HOST:PORT（带串口控制的 Telnet）
  --ports LIST  read、upload、verify：同时操作 LIST 中的每台设备（每行一个
                地址，后面可以跟房间名）；多个 --port 选项的作用相同。read 为
                每台设备保存 FOLDER/ROOM.txt；对 FOLDER 的 upload 或 verify
                从中取 ROOM.txt，对 FILE 则每台设备都用同一个文件
  --file FILE   set：编辑 FILE（一次性替换），而不是设备
  --json        show：输出一个供脚本使用的 JSON 数组
  --raw         get：打印原始值而不是显示值
  --names       params：只列出名称
  --lang zh|en  消息的语言（默认随系统区域设置）
  -h, --help    显示本帮助

退出码：0 成功，1 有差异（verify、diff），2 用法错误（未知名称、值超出范围），
3 未找到设备，4 连接中断，5 文件有误，6 设备拒绝了该值。
</translation>
    </message>
    <message>
        <source>opens; no unit: %1</source>
        <translation>能打开；不是设备：%1</translation>
    </message>
    <message>
        <source>the link to %1 is lost: %2</source>
        <translation>与 %1 的连接已断开：%2</translation>
    </message>
    <message>
        <source>the device server at %1 closed the connection without answering the identification; is another program using that port?</source>
        <translation>%1 的串口服务器没有应答识别请求就关闭了连接；这个端口是否正被其他程序使用？</translation>
    </message>
    <message>
        <source>%1 is not a QRM-460 port: %2</source>
        <translation>%1 不是 QRM-460 的端口：%2</translation>
    </message>
    <message>
        <source>the connection ended at request %1 of %2, so the unit now holds some new and some old settings; check the device server and the network, then upload again.</source>
        <translation>连接在第 %1 个请求（共 %2 个）处中断，设备现在保存的设置有新有旧；请检查串口服务器和网络，然后重新上传。</translation>
    </message>
    <message>
        <source>the connection ended at request %1 of %2; %3. Check the device server and the network, then run the command again.</source>
        <translation>连接在第 %1 个请求（共 %2 个）处中断；%3。请检查串口服务器和网络，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>the connection ended before %1 of %2 was answered; the values before it were set. Check the device server and the network, then try again.</source>
        <translation>%2 的%1还没有应答，连接就中断了；在它之前的值已设置。请检查串口服务器和网络，然后再试一次。</translation>
    </message>
    <message>
        <source>the connection ended before the read of %1 was answered; check the device server and the network, then try again</source>
        <translation>对 %1 的读取还没有应答，连接就中断了；请检查串口服务器和网络，然后再试一次</translation>
    </message>
    <message>
        <source>port %1: %2</source>
        <translation>端口 %1：%2</translation>
    </message>
    <message>
        <source>no QRM-460 found: %1; the other ports do not open; %2</source>
        <translation>未找到 QRM-460：%1；其他端口无法打开；%2</translation>
    </message>
    <message>
        <source>%1:%2: raw= takes a TCP port from 1 to 65535, not &quot;%3&quot;</source>
        <translation>%1:%2：raw= 需要 1 到 65535 的 TCP 端口，而不是“%3”</translation>
    </message>
    <message>
        <source>%1:%2: &quot;%3&quot; is no port (%4); each line is a port number 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT, then an optional raw=PORT and an optional room name</source>
        <translation>%1:%2：“%3”不是端口（%4）；每行是 1 到 12 的端口号、设备路径、tcp://HOST:PORT 或 rfc2217://HOST:PORT，然后是可选的 raw=PORT 和可选的房间名</translation>
    </message>
</context>
<context>
    <name>Design</name>
    <message>
        <source>开机</source>
        <translation>开机</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>辅助</source>
        <translation>辅助</translation>
    </message>
    <message>
        <source>无用</source>
        <translation>无用</translation>
    </message>
</context>
<context>
    <name>Fault</name>
    <message>
        <source>端口不存在</source>
        <translation>端口不存在</translation>
    </message>
    <message>
        <source>没有访问权限——请把您的用户加入 dialout 组，然后重新登录</source>
        <translation>没有访问权限——请把您的用户加入 dialout 组，然后重新登录</translation>
    </message>
    <message>
        <source>正被其他程序使用——关闭那个程序后面板就会连接</source>
        <translation>正被其他程序使用——关闭那个程序后面板就会连接</translation>
    </message>
    <message>
        <source>无法打开，%1（系统：%2）</source>
        <translation>无法打开，%1（系统：%2）</translation>
    </message>
    <message>
        <source>连接被拒绝——请检查串口服务器是否在运行，并且提供这个 TCP 端口</source>
        <translation>连接被拒绝——请检查串口服务器是否在运行，并且提供这个 TCP 端口</translation>
    </message>
    <message>
        <source>找不到这个主机——请检查地址</source>
        <translation>找不到这个主机——请检查地址</translation>
    </message>
    <message>
        <source>%1 毫秒内连接没有应答——请检查地址，并检查串口服务器是否已开机、已接入网络</source>
        <translation>%1 毫秒内连接没有应答——请检查地址，并检查串口服务器是否已开机、已接入网络</translation>
    </message>
    <message>
        <source>无法连接（系统：%1）</source>
        <translation>无法连接（系统：%1）</translation>
    </message>
    <message>
        <source>串口服务器立即关闭了连接——这个端口是否正被其他程序使用？</source>
        <translation>串口服务器立即关闭了连接——这个端口是否正被其他程序使用？</translation>
    </message>
    <message>
        <source>有应答，但不是 RFC 2217 端口——原始 TCP 端口请写 %1</source>
        <translation>有应答，但不是 RFC 2217 端口——原始 TCP 端口请写 %1</translation>
    </message>
    <message>
        <source>设备已断开（系统：%1）</source>
        <translation>设备已断开（系统：%1）</translation>
    </message>
    <message>
        <source>串口服务器关闭了连接</source>
        <translation>串口服务器关闭了连接</translation>
    </message>
    <message>
        <source>网络连接中断（系统：%1）</source>
        <translation>网络连接中断（系统：%1）</translation>
    </message>
    <message>
        <source>端口地址是空的</source>
        <translation>端口地址是空的</translation>
    </message>
    <message>
        <source>“%1”不是端口：请给出设备路径（例如 /dev/ttyUSB0）、tcp://主机:端口 或 rfc2217://主机:端口</source>
        <translation>“%1”不是端口：请给出设备路径（例如 /dev/ttyUSB0）、tcp://主机:端口 或 rfc2217://主机:端口</translation>
    </message>
    <message>
        <source>“%1”：端口是设备路径、tcp://主机:端口 或 rfc2217://主机:端口</source>
        <translation>“%1”：端口是设备路径、tcp://主机:端口 或 rfc2217://主机:端口</translation>
    </message>
    <message>
        <source>“%1”：网络端口写作 %2://主机:端口，端口号从 1 到 65535</source>
        <translation>“%1”：网络端口写作 %2://主机:端口，端口号从 1 到 65535</translation>
    </message>
    <message>
        <source>端口号是 1 到 12，不是 %1</source>
        <translation>端口号是 1 到 12，不是 %1</translation>
    </message>
    <message>
        <source>“%1”不是“N = 地址”，N 为 1 到 12 的端口号</source>
        <translation>“%1”不是“N = 地址”，N 为 1 到 12 的端口号</translation>
    </message>
    <message>
        <source>端口文件夹 %1 不是只有您自己能写入的、属于您的文件夹；请删除它，或把它的所有者和权限改好（700）</source>
        <translation>端口文件夹 %1 不是只有您自己能写入的、属于您的文件夹；请删除它，或把它的所有者和权限改好（700）</translation>
    </message>
    <message>
        <source>串口服务器发来的 Telnet 子协商超过 %1 字节，连接已断开——这不像 RFC 2217 端口</source>
        <translation>串口服务器发来的 Telnet 子协商超过 %1 字节，连接已断开——这不像 RFC 2217 端口</translation>
    </message>
    <message>
        <source>“%1”里有空格或控制字符——请删掉它们</source>
        <translation>“%1”里有空格或控制字符——请删掉它们</translation>
    </message>
    <message>
        <source>不是普通文件，没有读取——端口列表须是文本文件</source>
        <translation>不是普通文件，没有读取——端口列表须是文本文件</translation>
    </message>
    <message>
        <source>超过 %1 字节，没有读取——端口列表每个端口只需一行</source>
        <translation>超过 %1 字节，没有读取——端口列表每个端口只需一行</translation>
    </message>
    <message>
        <source>端口 %1 已在第 %2 行给出</source>
        <translation>端口 %1 已在第 %2 行给出</translation>
    </message>
    <message>
        <source>串口服务器用文字作答：“%1”——多半是另一个客户端正占用这个端口</source>
        <translation>串口服务器用文字作答：“%1”——多半是另一个客户端正占用这个端口</translation>
    </message>
    <message>
        <source>应答的是 Telnet 协商，这是 RFC 2217 端口——请写 %1</source>
        <translation>应答的是 Telnet 协商，这是 RFC 2217 端口——请写 %1</translation>
    </message>
    <message>
        <source>已连接，但串口服务器 %1 毫秒内一个字节也没有发来——若这是原始 TCP 端口，请写 %2</source>
        <translation>已连接，但串口服务器 %1 毫秒内一个字节也没有发来——若这是原始 TCP 端口，请写 %2</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>--lang 只能是 zh（中文）或 en（英文），不能是“%1”</source>
        <translation>--lang 只能是 zh（中文）或 en（英文），不能是“%1”</translation>
    </message>
</context>
<context>
    <name>Link</name>
    <message>
        <source>接收: </source>
        <translation>接收: </translation>
    </message>
    <message>
        <source>端口 %1 断开: %2：%3</source>
        <translation>端口 %1 断开: %2：%3</translation>
    </message>
    <message>
        <source>端口 %1 无法打开: %2：%3</source>
        <translation>端口 %1 无法打开: %2：%3</translation>
    </message>
    <message>
        <source>发送: FC 同步字</source>
        <translation>发送: FC 同步字</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>发送: </translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>连接成功</translation>
    </message>
    <message>
        <source>型号不匹配</source>
        <translation>型号不匹配</translation>
    </message>
    <message>
        <source>与目标通信连接超时，已断开连接。</source>
        <translation>与目标通信连接超时，已断开连接。</translation>
    </message>
    <message>
        <source>端口 %1 收到的数据超过输入队列的 %2 字节，多出的已丢弃: %3</source>
        <translation>端口 %1 收到的数据超过输入队列的 %2 字节，多出的已丢弃: %3</translation>
    </message>
    <message>
        <source>%1 第 %2 行: %3——这一行不算</source>
        <translation>%1 第 %2 行: %3——这一行不算</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>不可用！</source>
        <translation>不可用！</translation>
    </message>
    <message>
        <source>确定要退出应用程序吗？</source>
        <translation>确定要退出应用程序吗？</translation>
    </message>
    <message>
        <source>双击清空显示 , 可拉长或宽</source>
        <translation>双击清空显示 , 可拉长或宽</translation>
    </message>
</context>
<context>
    <name>ParameterPanel</name>
    <message>
        <source>已复位所有设置值！</source>
        <translation>已复位所有设置值！</translation>
    </message>
    <message>
        <source>不可用！</source>
        <translation>不可用！</translation>
    </message>
</context>
<context>
    <name>ProfileFile</name>
    <message>
        <source>这不是一个普通文件</source>
        <translation>这不是一个普通文件</translation>
    </message>
    <message>
        <source>文件太大，不是配置文件</source>
        <translation>文件太大，不是配置文件</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>The request did not arrive in time. Send it whole, at once.</source>
        <translation>请求没有及时到达。请一次完整地发送。</translation>
    </message>
    <message>
        <source>The request&apos;s headers are larger than 16 KiB.</source>
        <translation>请求的头部超过 16 KiB。</translation>
    </message>
    <message>
        <source>The request is malformed.</source>
        <translation>请求格式有误。</translation>
    </message>
    <message>
        <source>Only HTTP/1.1 is spoken here.</source>
        <translation>这里只支持 HTTP/1.1。</translation>
    </message>
    <message>
        <source>The request has no Host header.</source>
        <translation>请求缺少 Host 头。</translation>
    </message>
    <message>
        <source>Send the body with a Content-Length; chunked transfer is not accepted.</source>
        <translation>请用 Content-Length 发送正文；不接受分块传输。</translation>
    </message>
    <message>
        <source>The body is larger than %1 KiB.</source>
        <translation>正文超过 %1 KiB。</translation>
    </message>
    <message>
        <source>The path holds a character or a segment that is not allowed.</source>
        <translation>路径中含有不允许的字符或段。</translation>
    </message>
    <message>
        <source>Requests from another site&apos;s page are not accepted.</source>
        <translation>不接受来自其他网站页面的请求。</translation>
    </message>
    <message>
        <source>Too many wrong tokens came from this address. Try again in a minute.</source>
        <translation>此地址发送了太多错误的令牌。请一分钟后再试。</translation>
    </message>
    <message>
        <source>A token is needed: send it as &quot;Authorization: Bearer TOKEN&quot;.</source>
        <translation>需要令牌：请以“Authorization: Bearer 令牌”的形式发送。</translation>
    </message>
    <message>
        <source>There is nothing at this address.</source>
        <translation>此地址没有内容。</translation>
    </message>
    <message>
        <source>Only WebSocket version 13 is spoken here.</source>
        <translation>这里只支持 WebSocket 版本 13。</translation>
    </message>
    <message>
        <source>No token arrived in time; send it as the first message.</source>
        <translation>没有及时收到令牌；请把它作为第一条消息发送。</translation>
    </message>
    <message>
        <source>Without tokens the service answers only at 127.0.0.1 or localhost; open it at one of these.</source>
        <translation>未设置令牌时，服务只在 127.0.0.1 或 localhost 上应答；请通过其中之一访问。</translation>
    </message>
    <message>
        <source>The token is not valid. Check it, or ask for a new one.</source>
        <translation>令牌无效。请检查令牌，或申请一个新的令牌。</translation>
    </message>
    <message>
        <source>Holds every QRM-460 of a venue and answers over HTTP and WebSocket.</source>
        <translation>管理场所内的每一台 QRM-460，并通过 HTTP 和 WebSocket 应答。</translation>
    </message>
    <message>
        <source>The rooms file (default %1).</source>
        <translation>房间文件（默认 %1）。</translation>
    </message>
    <message>
        <source>Address and port to serve (default 127.0.0.1:8460).</source>
        <translation>提供服务的地址和端口（默认 127.0.0.1:8460）。</translation>
    </message>
    <message>
        <source>The tokens file (default %1).</source>
        <translation>令牌文件（默认 %1）。</translation>
    </message>
    <message>
        <source>Add a new token of ROLE (staff or technician) and print it.</source>
        <translation>添加一个角色为 ROLE（staff 或 technician）的新令牌并显示它。</translation>
    </message>
    <message>
        <source>TLS certificate (PEM).</source>
        <translation>TLS 证书（PEM）。</translation>
    </message>
    <message>
        <source>TLS private key (PEM).</source>
        <translation>TLS 私钥（PEM）。</translation>
    </message>
    <message>
        <source>Language of the journal (en, zh).</source>
        <translation>日志的语言（en、zh）。</translation>
    </message>
    <message>
        <source>; run qrm460d --help to see the options.</source>
        <translation>；运行 qrm460d --help 查看选项。</translation>
    </message>
    <message>
        <source>qrm460d takes no arguments but options, not &quot;%1&quot;; run qrm460d --help to see them.</source>
        <translation>qrm460d 只接受选项，不接受参数“%1”；运行 qrm460d --help 查看选项。</translation>
    </message>
    <message>
        <source>no role &quot;%1&quot;; the roles are staff and technician</source>
        <translation>没有角色“%1”；角色有 staff 和 technician</translation>
    </message>
    <message>
        <source>cannot add a token to %1: %2</source>
        <translation>无法向 %1 添加令牌：%2</translation>
    </message>
    <message>
        <source>A %1 token was added to %2. It is shown once, here; give it to whoever signs in with it:</source>
        <translation>已向 %2 添加一个 %1 令牌。它只在这里显示一次；请交给用它登录的人：</translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT, such as 127.0.0.1:8460 or 0.0.0.0:8460, not &quot;%1&quot;</source>
        <translation>--listen 需要 地址:端口，例如 127.0.0.1:8460 或 0.0.0.0:8460，而不是“%1”</translation>
    </message>
    <message>
        <source>--passthrough takes a TCP port from 1 to 65535, not &quot;%1&quot;</source>
        <translation>--passthrough 需要 1 到 65535 之间的 TCP 端口，而不是“%1”</translation>
    </message>
    <message>
        <source>--cert and --key go together</source>
        <translation>--cert 和 --key 必须一起使用</translation>
    </message>
    <message>
        <source>serving %1 needs a tokens file, and %2 does not exist; create it with &apos;qrm460d --add-token technician&apos;</source>
        <translation>在 %1 上提供服务需要令牌文件，而 %2 不存在；请用“qrm460d --add-token technician”创建它</translation>
    </message>
    <message>
        <source>the tokens file %1 is refused: %2</source>
        <translation>令牌文件 %1 被拒绝：%2</translation>
    </message>
    <message>
        <source>cannot serve %1:%2: %3</source>
        <translation>无法在 %1:%2 上提供服务：%3</translation>
    </message>
    <message>
        <source>serving %1 rooms on %2:%3%4</source>
        <translation>正在 %2:%3 上为 %1 个房间提供服务%4</translation>
    </message>
    <message>
        <source> (tokens required)</source>
        <translation>（需要令牌）</translation>
    </message>
    <message>
        <source>the rooms file was not read again: %1</source>
        <translation>没有重新读取房间文件：%1</translation>
    </message>
    <message>
        <source>the rooms file was read again: %1 rooms</source>
        <translation>已重新读取房间文件：%1 个房间</translation>
    </message>
    <message>
        <source>there is no such resource</source>
        <translation>没有这个资源</translation>
    </message>
    <message>
        <source>there is no room of that name</source>
        <translation>没有这个名称的房间</translation>
    </message>
    <message>
        <source>a read or an upload of this room is running; try again when it has ended</source>
        <translation>此房间正在读取或上传；请在结束后再试</translation>
    </message>
    <message>
        <source>a client holds this room&apos;s raw port; try again when it has left</source>
        <translation>有客户端占用此房间的原始端口；请在它离开后再试</translation>
    </message>
    <message>
        <source>the room&apos;s unit is not connected; check its power, cable and network</source>
        <translation>此房间的设备未连接；请检查设备的电源、连线和网络</translation>
    </message>
    <message>
        <source>the unit stopped answering; check its power and cable, then try again</source>
        <translation>设备停止应答；请检查设备的电源和连线，然后再试一次</translation>
    </message>
    <message>
        <source>your role may not do this; ask a technician</source>
        <translation>您的角色不能执行此操作；请联系技术人员</translation>
    </message>
    <message>
        <source>this is not a QRM-460 configuration file</source>
        <translation>这不是 QRM-460 的配置文件</translation>
    </message>
    <message>
        <source>the file holds a value its setting cannot take</source>
        <translation>文件中有一个设置无法接受的值</translation>
    </message>
    <message>
        <source>the body must be one JSON object of setting names and values</source>
        <translation>请求体必须是一个由设置名称和值组成的 JSON 对象</translation>
    </message>
    <message>
        <source>a setting is named twice</source>
        <translation>有一个设置出现了两次</translation>
    </message>
    <message>
        <source>there is no setting of this name; GET /api/v1/settings lists them</source>
        <translation>没有这个名称的设置；GET /api/v1/settings 列出所有设置</translation>
    </message>
    <message>
        <source>your role may not change this setting; ask a technician</source>
        <translation>您的角色不能更改此设置；请联系技术人员</translation>
    </message>
    <message>
        <source>this setting reaches the unit only with an upload of all settings (PUT …/config)</source>
        <translation>此设置只能随全部设置一起上传到设备（PUT …/config）</translation>
    </message>
    <message>
        <source>the setting does not take this value</source>
        <translation>此设置不接受这个值</translation>
    </message>
    <message>
        <source>the unit refused the music key and keeps its own</source>
        <translation>设备拒绝了音乐音调，保留它自己的音调</translation>
    </message>
    <message>
        <source>group or others may read or write it (mode %1); it must be 0600 or stricter</source>
        <translation>同组或其他用户可以读写它（权限 %1）；权限必须是 0600 或更严格</translation>
    </message>
    <message>
        <source>cannot examine it: %1</source>
        <translation>无法检查它：%1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>cannot open it: %1</source>
        <translation>无法打开它：%1</translation>
    </message>
    <message>
        <source>larger than 1 MiB: not a tokens file</source>
        <translation>大于 1 MiB：不是令牌文件</translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation>无法读取它：%1</translation>
    </message>
    <message>
        <source>line %1 is not &quot;staff HASH&quot; or &quot;technician HASH&quot; with HASH the 64 hex digits of a token&apos;s SHA-256</source>
        <translation>第 %1 行不是“staff HASH”或“technician HASH”（HASH 为令牌的 SHA-256 的 64 位十六进制数字）</translation>
    </message>
    <message>
        <source>holds no token</source>
        <translation>不含任何令牌</translation>
    </message>
    <message>
        <source>cannot create the folder</source>
        <translation>无法创建文件夹</translation>
    </message>
    <message>
        <source>cannot write it: %1</source>
        <translation>无法写入它：%1</translation>
    </message>
    <message>
        <source>the address is in use by another program</source>
        <translation>该地址正被其他程序使用</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>无法在 %1 上监听：%2</translation>
    </message>
    <message>
        <source>TLS needs both a certificate file and a key file</source>
        <translation>TLS 需要证书文件和密钥文件两者</translation>
    </message>
    <message>
        <source>TLS is not available: Qt&apos;s OpenSSL backend did not load</source>
        <translation>TLS 不可用：Qt 的 OpenSSL 后端没有加载</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>the certificate file %1 holds no certificate (PEM or DER)</source>
        <translation>证书文件 %1 不含证书（PEM 或 DER）</translation>
    </message>
    <message>
        <source>the key file %1 holds no private key in PEM (RSA, EC or DSA) without a passphrase</source>
        <translation>密钥文件 %1 不含没有口令的 PEM 私钥（RSA、EC 或 DSA）</translation>
    </message>
    <message>
        <source>This address does not take this method; the Allow header names the ones it takes.</source>
        <translation>此地址不接受该方法；Allow 头列出了它接受的方法。</translation>
    </message>
    <message>
        <source>%1: the room &quot;%2&quot; asks for the raw port %3, but the service opens raw ports only with --passthrough PORT0; add that option, or remove raw= from the file</source>
        <translation>%1：房间“%2”要求原始端口 %3，但服务只有在给出 --passthrough PORT0 时才开放原始端口；请加上该选项，或从文件中删去 raw=</translation>
    </message>
    <message>
        <source>Give each room a raw TCP port for a panel: its raw=PORT in the rooms file, or the next free one from PORT0.</source>
        <translation>为每个房间开放一个供控制面板使用的原始 TCP 端口：房间文件中该房间的 raw=PORT，或从 PORT0 起下一个空闲端口。</translation>
    </message>
    <message>
        <source>Address of the raw ports (default 127.0.0.1, whatever --listen says).</source>
        <translation>原始端口监听的地址（默认 127.0.0.1，与 --listen 无关）。</translation>
    </message>
    <message>
        <source>Client networks the raw ports serve besides this machine; needed for an ADDR that is not loopback.</source>
        <translation>除本机外原始端口为之服务的客户端网络；ADDR 不是回环地址时必须给出。</translation>
    </message>
    <message>
        <source>Close a raw port&apos;s client after SECONDS without traffic (default 300).</source>
        <translation>原始端口的客户端在 SECONDS 秒内没有任何数据往来时关闭其连接（默认 300）。</translation>
    </message>
    <message>
        <source>Connections one client address may hold at once (default 256).</source>
        <translation>同一客户端地址可同时保持的连接数（默认 256）。</translation>
    </message>
    <message>
        <source>--passthrough-listen, --passthrough-allow and --passthrough-idle go with --passthrough PORT0</source>
        <translation>--passthrough-listen、--passthrough-allow 和 --passthrough-idle 需要与 --passthrough PORT0 一起使用</translation>
    </message>
    <message>
        <source>--passthrough-listen takes an address of this machine, such as 127.0.0.1, not &quot;%1&quot;</source>
        <translation>--passthrough-listen 需要本机的一个地址，例如 127.0.0.1，而不是“%1”</translation>
    </message>
    <message>
        <source>--passthrough-allow takes networks as CIDR, such as 10.0.4.0/24,192.168.1.7, not &quot;%1&quot;</source>
        <translation>--passthrough-allow 需要 CIDR 形式的网络，例如 10.0.4.0/24,192.168.1.7，而不是“%1”</translation>
    </message>
    <message>
        <source>the raw ports ask for no token, and on %1 anyone who reaches that address could drive every unit; name the client networks allowed with --passthrough-allow CIDR[,CIDR…], or keep them on 127.0.0.1 and reach them through an SSH tunnel</source>
        <translation>原始端口不要求令牌，开放在 %1 上时，任何能访问该地址的人都能操控每一台设备；请用 --passthrough-allow CIDR[,CIDR…] 指定允许的客户端网络，或让它们留在 127.0.0.1 上并通过 SSH 隧道访问</translation>
    </message>
    <message>
        <source>--passthrough-idle takes seconds from 1 to 86400, not &quot;%1&quot;</source>
        <translation>--passthrough-idle 需要 1 到 86400 的秒数，而不是“%1”</translation>
    </message>
    <message>
        <source>--max-per-address takes a number of connections from 1 up, not &quot;%1&quot;</source>
        <translation>--max-per-address 需要一个从 1 起的连接数，而不是“%1”</translation>
    </message>
    <message>
        <source>warning: %1 is served without TLS, so tokens cross the network in clear text and anyone on it can read them; give a certificate with --cert and --key</source>
        <translation>警告：%1 未使用 TLS 提供服务，令牌以明文穿过网络，网络上的任何人都能读取；请用 --cert 和 --key 提供证书</translation>
    </message>
    <message>
        <source>the tokens file %1 was not read again: %2; the tokens go on as they were</source>
        <translation>未重新读取令牌文件 %1：%2；令牌保持原样</translation>
    </message>
    <message>
        <source>the tokens file %1 was read again; live sessions of withdrawn tokens closed: %2</source>
        <translation>已重新读取令牌文件 %1；已关闭被撤销令牌的活动会话：%2</translation>
    </message>
    <message>
        <source>the rooms file was not read again: %1 lists no room now, and every room would be removed; the %2 rooms go on as they were. To remove them all, stop the service and start it with the empty file</source>
        <translation>未重新读取房间文件：%1 现在没有列出任何房间，所有房间都会被移除；这 %2 个房间照常运行。若要全部移除，请停止服务，再用这个空文件启动它</translation>
    </message>
    <message>
        <source>%1: no raw port is left from %2 up; give the room one with raw=PORT in the rooms file</source>
        <translation>%1：从 %2 往上已没有空闲的原始端口；请在房间文件中用 raw=PORT 为该房间指定一个</translation>
    </message>
    <message>
        <source>raw ports on %1: %2</source>
        <translation>%1 上的原始端口：%2</translation>
    </message>
    <message>
        <source>none, no room is listed</source>
        <translation>无，没有列出任何房间</translation>
    </message>
    <message>
        <source>%1: the raw port %2 cannot be opened: %3; give the room another one with raw=PORT in the rooms file</source>
        <translation>%1：无法开放原始端口 %2：%3；请在房间文件中用 raw=PORT 为该房间指定另一个端口</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: its address is not in --passthrough-allow</source>
        <translation>%1：原始端口 %3 上的 %2 已被关闭：它的地址不在 --passthrough-allow 之内</translation>
    </message>
    <message>
        <source>%1: %2 was turned away from the raw port %3: %4 holds it</source>
        <translation>%1：原始端口 %3 拒绝了 %2：%4 正占用它</translation>
    </message>
    <message>
        <source>%1: %2 was turned away from the raw port %3: the unit is not connected</source>
        <translation>%1：原始端口 %3 拒绝了 %2：设备未连接</translation>
    </message>
    <message>
        <source>%1: %2 holds the line through the raw port %3</source>
        <translation>%1：%2 通过原始端口 %3 占用了线路</translation>
    </message>
    <message>
        <source>%1: %2 left the raw port %3</source>
        <translation>%1：%2 离开了原始端口 %3</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3 after %4 s without traffic</source>
        <translation>%1：原始端口 %3 上的 %2 在 %4 秒内没有数据往来，已被关闭</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: a technician at %4 released the room</source>
        <translation>%1：原始端口 %3 上的 %2 已被关闭：%4 处的技术员释放了该房间</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: its first byte starts no frame of the unit; nothing was sent</source>
        <translation>%1：原始端口 %3 上的 %2 已被关闭：它的第一个字节不是设备的帧起始；未发送任何内容</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: the unit&apos;s link was lost</source>
        <translation>%1：原始端口 %3 上的 %2 已被关闭：与设备的连接已中断</translation>
    </message>
    <message>
        <source>%1: %2 was closed on the raw port %3: the room left the rooms file or moved to another unit</source>
        <translation>%1：原始端口 %3 上的 %2 已被关闭：该房间已从房间文件中删除，或已改到另一台设备</translation>
    </message>
    <message>
        <source>; the unit&apos;s settings are read again</source>
        <translation>；正在重新读取设备的设置</translation>
    </message>
    <message numerus="yes">
        <source>raw ports: %n more line(s) about clients from %1 were left out in the last minute</source>
        <translation>
            <numerusform>原始端口：过去一分钟内关于来自 %1 的客户端的另外 %n 行日志被省略</numerusform>
        </translation>
    </message>
    <message>
        <source>too many changes wait for this room; try again in a moment</source>
        <translation>这个房间等待中的修改太多；请稍后再试</translation>
    </message>
    <message>
        <source>the room was removed from the rooms file while this ran; what it had not sent yet was not sent</source>
        <translation>执行期间这个房间已从房间文件中移除；尚未发送的部分没有发送</translation>
    </message>
    <message>
        <source>%1: the rooms &quot;%2&quot; and &quot;%3&quot; both ask for the raw port %4; give each room a port of its own</source>
        <translation>%1：房间“%2”和“%3”都要求原始端口 %4；请给每个房间一个自己的端口</translation>
    </message>
    <message>
        <source>no client holds this room&apos;s raw port; there is nothing to release</source>
        <translation>没有客户端占用此房间的原始端口；无需释放</translation>
    </message>
    <message>
        <source>%1: the room &quot;%2&quot; is named twice; give each room a name of its own</source>
        <translation>%1：房间“%2”的名称出现了两次；请给每个房间一个独有的名称</translation>
    </message>
    <message>
        <source>%1: %2 is listed twice; list each unit once</source>
        <translation>%1：%2 列出了两次；每台设备只列一次</translation>
    </message>
    <message>
        <source>%1: removed from the rooms file; %2 was cut off before the unit took anything of it</source>
        <translation>%1：已从房间文件中移除；%2 在设备接受任何内容之前被中断</translation>
    </message>
    <message>
        <source>%1: removed from the rooms file; %2 was cut off after the unit took %3</source>
        <translation>%1：已从房间文件中移除；%2 在设备接受了 %3 之后被中断</translation>
    </message>
</context>
<context>
    <name>Sim</name>
    <message>
        <source>
Run qrm460-sim --help to see the options.</source>
        <translation>
运行 qrm460-sim --help 查看选项。</translation>
    </message>
    <message>
        <source>cannot set up the handling of Ctrl-C; the link would stay behind, so the simulator does not start. Try again.</source>
        <translation>无法设置 Ctrl-C 的处理；链接会残留下来，因此模拟器不启动。请再试一次。</translation>
    </message>
    <message>
        <source>; give a file the panel saved.</source>
        <translation>；请给出控制面板保存的文件。</translation>
    </message>
    <message>
        <source>--dump: the folder of %1 does not exist; create it or name another file.</source>
        <translation>--dump：%1 所在的文件夹不存在；请创建它或给出另一个文件。</translation>
    </message>
    <message>
        <source>the port directory %1 cannot be used: %2</source>
        <translation>端口目录 %1 无法使用：%2</translation>
    </message>
    <message>
        <source>port %1: %2 -&gt; %3</source>
        <translation>端口 %1：%2 -&gt; %3</translation>
    </message>
    <message>
        <source>; the simulated unit stopped. Start it again.</source>
        <translation>；模拟设备已停止。请重新启动它。</translation>
    </message>
    <message>
        <source>qrm460-sim: unit (model %1) on %2; Ctrl-C stops it</source>
        <translation>qrm460-sim：设备（型号 %1），%2；按 Ctrl-C 停止</translation>
    </message>
    <message>
        <source>; the unit&apos;s settings were not saved.</source>
        <translation>；设备的设置未保存。</translation>
    </message>
    <message>
        <source>cannot open the unit&apos;s terminal %1: %2</source>
        <translation>无法打开设备的终端 %1：%2</translation>
    </message>
    <message>
        <source>cannot listen on %1 port %2: %3; pick another port (0 picks a free one)</source>
        <translation>无法在 %1 的端口 %2 上监听：%3；请选择另一个端口（0 表示任选一个空闲端口）</translation>
    </message>
    <message>
        <source>cannot create %1: %2; check that the port directory is yours and writable</source>
        <translation>无法创建 %1：%2；请检查端口目录是否属于你并且可写</translation>
    </message>
    <message>
        <source>port %1 is taken by %2, which is not a link; remove it or pick another port with --port</source>
        <translation>端口 %1 被 %2 占用，它不是链接；请删除它，或用 --port 选择另一个端口</translation>
    </message>
    <message>
        <source>port %1 is in use by %2; stop that simulator or pick another port with --port</source>
        <translation>端口 %1 正由 %2 使用；请停止那个模拟器，或用 --port 选择另一个端口</translation>
    </message>
    <message>
        <source>cannot remove the stale link %1: %2; remove it by hand</source>
        <translation>无法删除过时的链接 %1：%2；请手动删除</translation>
    </message>
    <message>
        <source>port %1 keeps changing under us (%2); stop whatever else creates it and try again</source>
        <translation>端口 %1 不断被改动（%2）；请停止创建它的其他程序，然后再试一次</translation>
    </message>
    <message>
        <source>cannot create a pseudo-terminal for the unit (%1); check that /dev/ptmx is usable and that the limit of open files is not reached</source>
        <translation>无法为设备创建伪终端（%1）；请检查 /dev/ptmx 是否可用，以及打开文件数是否已达上限</translation>
    </message>
    <message>
        <source>the pseudo-terminal was closed</source>
        <translation>伪终端已关闭</translation>
    </message>
    <message>
        <source>--%1 needs a whole number of 0 or more, not &quot;%2&quot;</source>
        <translation>--%1 需要 0 或更大的整数，而不是“%2”</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 不接受值</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>多余的参数“%1”</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 需要一个值</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 需要一个文件名</translation>
    </message>
    <message>
        <source>%1 needs a TCP port number from 0 to 65535, not &quot;%2&quot;</source>
        <translation>%1 需要 0 到 65535 的 TCP 端口号，而不是“%2”</translation>
    </message>
    <message>
        <source>give one of --tcp and --rfc2217, once</source>
        <translation>--tcp 和 --rfc2217 只能给其中一个，且只能给一次</translation>
    </message>
    <message>
        <source>--listen needs an IP address such as 127.0.0.1, not &quot;%1&quot;</source>
        <translation>--listen 需要一个 IP 地址，例如 127.0.0.1，而不是“%1”</translation>
    </message>
    <message>
        <source>--port needs a number from 1 to 12, not &quot;%1&quot;</source>
        <translation>--port 需要 1 到 12 的数字，而不是“%1”</translation>
    </message>
    <message>
        <source>--model needs one byte in hexadecimal, such as 6E, not &quot;%1&quot;</source>
        <translation>--model 需要一个十六进制字节，例如 6E，而不是“%1”</translation>
    </message>
    <message>
        <source>--fe-every needs a number of seconds from 0.01 to 86400, not &quot;%1&quot;</source>
        <translation>--fe-every 需要 0.01 到 86400 的秒数，而不是“%1”</translation>
    </message>
    <message>
        <source>--port puts the unit in the port directory, --tcp and --rfc2217 on the network; give one of them</source>
        <translation>--port 把设备放在端口目录中，--tcp 和 --rfc2217 放在网络上；请给出其中一个</translation>
    </message>
    <message>
        <source>--listen goes with --tcp or --rfc2217</source>
        <translation>--listen 需要与 --tcp 或 --rfc2217 一起使用</translation>
    </message>
    <message>
        <source>--state: there is no file %1</source>
        <translation>--state：没有文件 %1</translation>
    </message>
    <message>
        <source>--state: %1 is not a QRM-460 configuration file (its &quot;Type&quot; is not &quot;QRM-460&quot;)</source>
        <translation>--state：%1 不是 QRM-460 配置文件（它的“Type”不是“QRM-460”）</translation>
    </message>
    <message>
        <source>--state: %1 holds a value the unit cannot take under &quot;%2&quot;</source>
        <translation>--state：%1 在“%2”下有设备无法取的值</translation>
    </message>
    <message>
        <source>--state: cannot read %1: %2</source>
        <translation>--state：无法读取 %1：%2</translation>
    </message>
    <message>
        <source>--dump: cannot write %1: %2</source>
        <translation>--dump：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>another program listens on it</source>
        <translation>另一个程序正在该端口上监听</translation>
    </message>
    <message>
        <source>this user may not listen on it (ports below 1024 need root)</source>
        <translation>当前用户无权在该端口上监听（1024 以下的端口需要 root）</translation>
    </message>
    <message>
        <source>--answer-delay needs a number of milliseconds from 0 to 60000, not &quot;%1&quot;</source>
        <translation>--answer-delay 需要 0 到 60000 之间的毫秒数，而不是“%1”</translation>
    </message>
    <message>
        <source>qrm460-sim: units 1 to %1 (model %2) on %3 to %4; Ctrl-C stops them</source>
        <translation>qrm460-sim：设备 1 到 %1（型号 %2）在 %3 到 %4 上；按 Ctrl-C 停止它们</translation>
    </message>
    <message>
        <source>Usage: qrm460-sim [options]
Stands in for a QRM-460 effect processor on a pseudo-terminal, linked as com&lt;N&gt;
in the port directory, so the panel finds it on port N. Ctrl-C stops it and
removes the link.

Options:
  --port N            port number 1 to 12 (default 1); refused while another
                      unit holds it
  --tcp PORT          listen on TCP port PORT instead (raw: the line&apos;s bytes, as
                      ser2net&apos;s tcp accepter gives them); 0 picks a free port,
                      printed at start
  --rfc2217 PORT      the same, as Telnet with the COM-port option (RFC 2217)
  --listen ADDR       the address to listen on with --tcp or --rfc2217
                      (default 127.0.0.1)
  --units N           with --tcp or --rfc2217: N units (1 to 1000) in this one
                      process, each with its own settings, on ports PORT to
                      PORT+N-1 (with 0, free ports); prints &quot;unit K: PORT&quot; for
                      each; the fault options apply to every unit
  --model HEX         byte answered to the identification request (default 6E)
  --no-pace           answer at once instead of 7 byte-times (7.29 ms) after
                      each request
  --answer-delay MS   send every answer MS milliseconds later still (0 to
                      60000; a slow link)
  --silent-after N    answer N request frames, then nothing at all (a unit that
                      hangs)
  --no-echo-after N   echo N keep-alive bytes, then none
  --refuse-key        answer music key writes with 00 (key refused)
  --ignore-write N    acknowledge the N-th write request (1 the first) as usual
                      but keep the old value (a unit that loses a write)
  --fe-every SECONDS  send the key-reset byte FE every SECONDS seconds
  --log               print each request and answer in hexadecimal with a time
                      stamp
  --log-monotonic     the same, stamped with the system&apos;s monotonic clock in
                      seconds to the microsecond (to line up with other
                      programs&apos; timings)
  --state FILE        start from the settings of a configuration file saved by
                      the panel
  --dump FILE         write the unit&apos;s settings to a configuration file when it
                      stops
  -h, --help          show this help
</source>
        <translation>用法：qrm460-sim [选项]
在伪终端上模拟一台 QRM-460 效果器，并在端口目录中链接为 com&lt;N&gt;，
使控制面板在端口 N 上找到它。按 Ctrl-C 停止它并删除链接。

选项：
  --port N            端口号 1 到 12（默认 1）；另一台设备占用时拒绝
  --tcp PORT          改为在 TCP 端口 PORT 上监听（原始方式：线路上的字节，
                      与 ser2net 的 tcp accepter 给出的相同）；0 表示任选
                      一个空闲端口，启动时打印出来
  --rfc2217 PORT      同上，但以带串口控制选项的 Telnet 方式（RFC 2217）
  --listen ADDR       与 --tcp 或 --rfc2217 一起使用时监听的地址
                      （默认 127.0.0.1）
  --units N           与 --tcp 或 --rfc2217 一起使用：在这一个进程中模拟 N 台
                      设备（1 到 1000），各有自己的设置，端口为 PORT 到
                      PORT+N-1（为 0 时任选空闲端口）；为每台打印
                      “unit K: PORT”；故障选项对每台设备都生效
  --model HEX         对识别请求应答的字节（默认 6E）
  --no-pace           立即应答，而不是在每个请求后等待 7 个字节时间（7.29 ms）
  --answer-delay MS   每个应答再推迟 MS 毫秒发出（0 到 60000；模拟慢速链路）
  --silent-after N    应答 N 个请求帧后完全不再应答（模拟死机的设备）
  --no-echo-after N   回送 N 个保活字节后不再回送
  --refuse-key        对音乐变调的写入应答 00（拒绝变调）
  --ignore-write N    对第 N 个写入请求（1 表示第一个）照常应答，但保留原值
                      （模拟丢失一次写入的设备）
  --fe-every SECONDS  每隔 SECONDS 秒发送变调复位字节 FE
  --log               以十六进制打印每个请求和应答，并带时间戳
  --log-monotonic     同上，但时间戳取系统单调时钟的秒数，精确到微秒
                      （便于与其他程序的计时对照）
  --state FILE        从控制面板保存的配置文件中的设置开始
  --dump FILE         停止时把设备的设置写入配置文件
  -h, --help          显示本帮助
</translation>
    </message>
    <message>
        <source>--units needs a number from 1 to %1, not &quot;%2&quot;</source>
        <translation>--units 需要 1 到 %1 之间的数字，而不是“%2”</translation>
    </message>
    <message>
        <source>--ignore-write needs a whole number of 1 or more (1 is the first write), not &quot;%1&quot;</source>
        <translation>--ignore-write 需要 1 或更大的整数（1 表示第一次写入），而不是“%1”</translation>
    </message>
    <message>
        <source>--units needs --tcp or --rfc2217: a port of the port directory holds one unit; give --tcp PORT (0 for free ports) to serve several</source>
        <translation>--units 需要 --tcp 或 --rfc2217：端口目录中的一个端口只能容纳一台设备；要模拟多台设备，请给出 --tcp PORT（0 表示任选空闲端口）</translation>
    </message>
    <message>
        <source>--dump writes one unit&apos;s settings and cannot go with --units; start a simulator of its own for the unit to dump</source>
        <translation>--dump 只写入一台设备的设置，不能与 --units 一起使用；请为要导出的设备单独启动一个模拟器</translation>
    </message>
    <message>
        <source>--units %1 from port %2 would pass port 65535; give a lower port, or 0 for free ports</source>
        <translation>从端口 %2 起的 --units %1 会超出端口 65535；请给出更小的端口号，或用 0 任选空闲端口</translation>
    </message>
</context>
<context>
    <name>StartupCheck</name>
    <message>
        <source>应用程序检测到您的电脑的当前DPI设置为120或其它值（正常情况下是96DPI），本程序在非96DPI下显示可能不正常，因此建议将系统DPI更改为96DPI。</source>
        <translation>应用程序检测到您的电脑的当前DPI设置为120或其它值（正常情况下是96DPI），本程序在非96DPI下显示可能不正常，因此建议将系统DPI更改为96DPI。</translation>
    </message>
    <message>
        <source>XP系统请按下面方法更改： 在“桌面”上点击右键，选择“属性”，在“设置”选项卡上点“高级”，然后在“常规”选项卡上将DPI设置改为“正常尺寸（96DPI）”，重新启动电脑即可</source>
        <translation>XP系统请按下面方法更改： 在“桌面”上点击右键，选择“属性”，在“设置”选项卡上点“高级”，然后在“常规”选项卡上将DPI设置改为“正常尺寸（96DPI）”，重新启动电脑即可</translation>
    </message>
    <message>
        <source>Vista系统请按下面方法更改： 在“桌面”上点击右键，选择“个性化”，在左边的任务项处点击“调整字体大小(DPI)”然后选择默认比例，重新启动电脑即可</source>
        <translation>Vista系统请按下面方法更改： 在“桌面”上点击右键，选择“个性化”，在左边的任务项处点击“调整字体大小(DPI)”然后选择默认比例，重新启动电脑即可</translation>
    </message>
    <message>
        <source>点击确定退出应用程序。</source>
        <translation>点击确定退出应用程序。</translation>
    </message>
    <message>
        <source>您的电脑显示器分辨率太低,至少需要930*560才能正常显示本程序界面,按确定退出.</source>
        <translation>您的电脑显示器分辨率太低,至少需要930*560才能正常显示本程序界面,按确定退出.</translation>
    </message>
</context>
<context>
    <name>SystemReason</name>
    <message>
        <source>没有访问权限</source>
        <translation>没有访问权限</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>文件或文件夹不存在</translation>
    </message>
    <message>
        <source>设备正忙，已被其他程序占用</source>
        <translation>设备正忙，已被其他程序占用</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>文件太大</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>设备不存在</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>文件系统是只读的</translation>
    </message>
    <message>
        <source>这不是串口设备</source>
        <translation>这不是串口设备</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>这是一个文件夹，不是文件</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>路径中有一部分不是文件夹</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>文件名太长</translation>
    </message>
    <message>
        <source>读写设备时出错</source>
        <translation>读写设备时出错</translation>
    </message>
    <message>
        <source>系统错误：%1</source>
        <translation>系统错误：%1</translation>
    </message>
</context>
<context>
    <name>TransferCommands</name>
    <message>
        <source>还没有连接到目标机。</source>
        <translation>还没有连接到目标机。</translation>
    </message>
    <message>
        <source>从机器读数据时出错！</source>
        <translation>从机器读数据时出错！</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>power-on minimum</source>
        <translation>开机最小值</translation>
    </message>
    <message>
        <source>power-on maximum</source>
        <translation>开机最大值</translation>
    </message>
    <message>
        <source>power-on mode</source>
        <translation>开机模式</translation>
    </message>
    <message>
        <source>%1 master volume</source>
        <translation>%1 主音量</translation>
    </message>
    <message>
        <source>flat %1</source>
        <translation>降 %1</translation>
    </message>
    <message>
        <source>natural</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>sharp %1</source>
        <translation>升 %1</translation>
    </message>
    <message>
        <source>music key %1</source>
        <translation>音乐变调 %1</translation>
    </message>
    <message>
        <source>input %1</source>
        <translation>输入 %1</translation>
    </message>
    <message>
        <source>music preset</source>
        <translation>音乐预设</translation>
    </message>
    <message>
        <source>microphone preset</source>
        <translation>话筒预设</translation>
    </message>
    <message>
        <source>echo program</source>
        <translation>回声程序</translation>
    </message>
    <message>
        <source>transfer progress</source>
        <translation>传输进度</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>qrm460-panel: --port needs a port number from 1 to 12, a device path, tcp://HOST:PORT or rfc2217://HOST:PORT (%1)
</source>
        <translation>qrm460-panel：--port 需要 1 到 12 的端口号、设备路径、tcp://HOST:PORT 或 rfc2217://HOST:PORT（%1）
</translation>
    </message>
    <message>
        <source>none given</source>
        <translation>未给出</translation>
    </message>
    <message>
        <source>用法：qrm460-panel [--port 端口] [--lang zh|en]
QRM-460 卡拉OK效果器的控制面板：自动找到效果器，显示它的设置，
每一项改动都立即发送给它。

选项：
  --port 端口    只在这一个端口上找效果器：1 到 12 的端口号、设备路径、
                 tcp://主机:端口 或 rfc2217://主机:端口
  --lang zh|en   用中文或英文显示（默认用系统的语言）
  -h, --help     显示本帮助后退出
  --version      显示版本后退出
</source>
        <translation>用法：qrm460-panel [--port 端口] [--lang zh|en]
QRM-460 卡拉OK效果器的控制面板：自动找到效果器，显示它的设置，
每一项改动都立即发送给它。

选项：
  --port 端口    只在这一个端口上找效果器：1 到 12 的端口号、设备路径、
                 tcp://主机:端口 或 rfc2217://主机:端口
  --lang zh|en   用中文或英文显示（默认用系统的语言）
  -h, --help     显示本帮助后退出
  --version      显示版本后退出
</translation>
    </message>
</context>
<context>
    <name>qrm::CommIndicator</name>
    <message>
        <source>通信指示器  双击清空显示  可拉长或宽</source>
        <translation>通信指示器  双击清空显示  可拉长或宽</translation>
    </message>
</context>
<context>
    <name>qrm::LogTextBox</name>
    <message>
        <source>复制(&amp;C)</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>另存为(&amp;S)…</source>
        <translation>另存为(&amp;S)…</translation>
    </message>
    <message>
        <source>保存通信记录</source>
        <translation>保存通信记录</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>无法保存通信记录到 %1：%2。请选择其他位置再试。</source>
        <translation>无法保存通信记录到 %1：%2。请选择其他位置再试。</translation>
    </message>
</context>
<context>
    <name>qrm::service::RoomSession</name>
    <message>
        <source>%1: the unit did not echo the keep-alive byte; the link is dropped</source>
        <translation>%1：设备没有回送保活字节；已断开连接</translation>
    </message>
    <message>
        <source>%1: the port went away: %2</source>
        <translation>%1：端口已消失：%2</translation>
    </message>
    <message>
        <source>%1: %2 does not answer as a QRM-460: %3</source>
        <translation>%1：%2 没有像 QRM-460 那样应答：%3</translation>
    </message>
    <message>
        <source>the port cannot be set to 9600 baud 8N1</source>
        <translation>无法将端口设置为 9600 波特 8N1</translation>
    </message>
    <message>
        <source>it answers with model byte %1</source>
        <translation>它以型号字节 %1 应答</translation>
    </message>
    <message>
        <source>no answer to the identification</source>
        <translation>识别请求没有应答</translation>
    </message>
    <message>
        <source>%1: the read of all settings stopped: the unit did not answer</source>
        <translation>%1：全部设置的读取已停止：设备没有应答</translation>
    </message>
    <message>
        <source>%1: connected (%2)</source>
        <translation>%1：已连接（%2）</translation>
    </message>
    <message>
        <source>%1: link lost (%2); trying again</source>
        <translation>%1：连接中断（%2）；正在重试</translation>
    </message>
    <message>
        <source>%1: searching for the unit (%2)</source>
        <translation>%1：正在查找设备（%2）</translation>
    </message>
    <message>
        <source>%1: the unit answered values its settings cannot hold; they keep the values held before: %2</source>
        <translation>%1：设备回答的值超出了设置的范围；这些设置保留之前的值：%2</translation>
    </message>
</context>
<context>
    <name>qrm::transfer::TransferCommands</name>
    <message>
        <source>无法读取配置文件 %1。
原因：%2
没有导入任何数据。请选择一个可以读取的配置文件。</source>
        <translation>无法读取配置文件 %1。
原因：%2
没有导入任何数据。请选择一个可以读取的配置文件。</translation>
    </message>
    <message>
        <source>请换一个位置保存。</source>
        <translation>请换一个位置保存。</translation>
    </message>
    <message>
        <source>磁盘已满。</source>
        <translation>磁盘已满。</translation>
    </message>
    <message>
        <source>请删除不需要的文件腾出空间，或换一个磁盘保存。</source>
        <translation>请删除不需要的文件腾出空间，或换一个磁盘保存。</translation>
    </message>
    <message>
        <source>文件超出了系统允许的大小。</source>
        <translation>文件超出了系统允许的大小。</translation>
    </message>
    <message>
        <source>没有写入这个文件或文件夹的权限。</source>
        <translation>没有写入这个文件或文件夹的权限。</translation>
    </message>
    <message>
        <source>请换一个有写入权限的文件夹保存。</source>
        <translation>请换一个有写入权限的文件夹保存。</translation>
    </message>
    <message>
        <source>这个磁盘是只读的。</source>
        <translation>这个磁盘是只读的。</translation>
    </message>
    <message>
        <source>请换一个可以写入的磁盘保存。</source>
        <translation>请换一个可以写入的磁盘保存。</translation>
    </message>
    <message>
        <source>文件夹不存在。</source>
        <translation>文件夹不存在。</translation>
    </message>
    <message>
        <source>请选择一个已有的文件夹。</source>
        <translation>请选择一个已有的文件夹。</translation>
    </message>
    <message>
        <source>这个名字已被一个文件夹或特殊文件占用。</source>
        <translation>这个名字已被一个文件夹或特殊文件占用。</translation>
    </message>
    <message>
        <source>请换一个文件名。</source>
        <translation>请换一个文件名。</translation>
    </message>
    <message>
        <source>同名的文件不是配置文件。</source>
        <translation>同名的文件不是配置文件。</translation>
    </message>
    <message>
        <source>文件名太长。</source>
        <translation>文件名太长。</translation>
    </message>
    <message>
        <source>请换一个短一些的文件名或文件夹。</source>
        <translation>请换一个短一些的文件名或文件夹。</translation>
    </message>
    <message>
        <source>系统报告：%1。</source>
        <translation>系统报告：%1。</translation>
    </message>
    <message>
        <source>写入文件时出错。</source>
        <translation>写入文件时出错。</translation>
    </message>
    <message>
        <source>配置文件 %1 没有保存。</source>
        <translation>配置文件 %1 没有保存。</translation>
    </message>
    <message>
        <source>原因：%1</source>
        <translation>原因：%1</translation>
    </message>
    <message>
        <source>原有的文件没有改变。</source>
        <translation>原有的文件没有改变。</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1：%2</source>
        <translation>无法读取配置文件 %1：%2</translation>
    </message>
    <message>
        <source>这个文件夹不允许在其中新建文件。</source>
        <translation>这个文件夹不允许在其中新建文件。</translation>
    </message>
    <message>
        <source>请换一个普通的文件夹保存。</source>
        <translation>请换一个普通的文件夹保存。</translation>
    </message>
</context>
</TS>
