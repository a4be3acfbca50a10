// English and Chinese, chosen from the browser's language and switchable. Where the desktop panel has a word,
// the same word is used here; the unit's own names (MUSIC, MIC1, AUTO, Mute on its front) stay as they are.

const zh = {
  'Rooms': '房间',
  'Filter rooms by name': '按名称筛选房间',
  'No room matches “%1”.': '没有名称包含“%1”的房间。',
  'No rooms are configured in the service.': '服务中没有配置房间。',
  'connected': '连接成功',
  'searching': '正在查找设备',
  'lost': '已断开',
  'busy': '正在传输',
  'passthrough': '面板直连中',
  'lost since %1': '自 %1 起断开',
  'since %1': '自 %1 起',
  'The unit of this room is lost since %1. Changes are not possible until it is back.':
    '这个房间的设备自 %1 起断开。设备恢复前无法修改。',
  'The unit of this room is not connected. Changes are not possible until it is.': '这个房间的设备没有连接。连接前无法修改。',
  'A transfer runs. Changes are possible when it ends.': '正在传输。传输结束后才能修改。',
  'A panel holds this unit. Changes are possible when it lets go.': '控制面板正在直连这台设备。面板断开后才能修改。',
  'The service cannot be reached. Reconnecting…': '无法连接服务，正在重新连接…',
  'Sign in': '登录',
  'Token': '令牌',
  'Enter the token you were given for this panel.': '请输入分配给你的令牌。',
  'The token was not accepted. Check it and enter it again.': '令牌无效。请检查后重新输入。',
  'Your token is no longer accepted, so you were signed out. Enter a valid token to sign in again.': '你的令牌已不再有效，因此已退出登录。请输入有效的令牌重新登录。',
  'Too many failed attempts. Wait a minute, then try again.': '失败次数太多。请等一分钟后再试。',
  'Sign out': '退出登录',
  'Back to the rooms': '返回房间列表',
  'Language': '语言',
  'master volume': '主音量',
  'Music preset': '音乐预设',
  'Microphone preset': '话筒预设',
  'Echo program': '回声程序',
  'Key': '变调',
  'Input': '输入选择',
  'Mute': '静音',
  'Lock': '锁定',
  'Exciter': '激励',
  'flat %1': '降 %1',
  'natural': '还原',
  'sharp %1': '升 %1',
  'music key %1': '音乐变调 %1',
  'EQ': '均衡',
  'C/SUB': '辅助',
  'Power-on': '开机',
  'Min': '最小',
  'Max': '最大',
  'Mode': '模式',
  'Device': '设备',
  'All settings': '全部设置',
  'Read': '读取',
  'Save': '保存',
  'Import': '导入',
  'Upload': '上传',
  'Cancel': '取消',
  'Reading…': '读取中…',
  'Uploading…': '上传中…',
  'transfer progress': '传输进度',
  'Read from the unit.': '已从设备读取。',
  'Uploaded to the unit.': '已上传到设备。',
  'Sent only with an upload: import a file with the new value, or save, edit and upload.':
    '只能随上传发送：导入含新值的配置文件，或保存、修改后再上传。',
  'Upload %1 to %2?': '把 %1 上传到 %2？',
  '%1 settings would change.': '将改变 %1 项设置。',
  'The file cannot be uploaded: %1 of its values are not ones their settings take. Correct them in the file, then import it again.':
    '无法上传这个文件：其中 %1 个值超出了设置的范围。请在文件中改正后重新导入。',
  'Line %1: %2=%3 (it takes %4)': '第 %1 行：%2=%3（可取值：%4）',
  'Release': '释放',
  'The unit was released.': '已释放设备。',
  '%1 holds this unit through its raw port.': '%1 正通过原始端口占用这台设备。',
  'An upload to this unit was cut off at %1 (%2): the unit holds some new values and some old ones. Upload a whole configuration file to clear this.':
    '%1 向这台设备的上传中断了（%2）：设备中新旧数值混杂。请上传一个完整的配置文件来解决。',
  'the unit stopped answering': '设备停止应答',
  'the unit was lost': '设备断开',
  'This page reaches the service unencrypted: a token can be read on the network. Ask for the service to be served over HTTPS (TLS).':
    '这个页面与服务之间没有加密：网络上的人可以读到令牌。请让管理员为服务启用 HTTPS（TLS）。',
  'Missing from the file, so they become:': '文件中缺少以下项，上传后将变为：',
  'No setting differs: uploading changes nothing.': '没有不同的设置：上传不会改变什么。',
  'Setting': '设置',
  'Unit': '设备',
  'File': '配置文件',
  'The file you imported is not a %1 configuration file.': '您导入的文件不是%1的配置文件。',
  'The file could not be read: %1': '无法读取这个文件：%1',
  'The file is larger than a configuration file can be.': '文件太大，不是配置文件',
  'The service refused: %1': '服务拒绝了：%1',
  'The service refused %1: %2': '服务拒绝了 %1：%2',
  'It takes %1.': '可取值：%1。',
  'The service cannot be reached. Check the network, then try again.': '无法连接服务。请检查网络后再试。',
  'Your role may not do this.': '你的角色不能进行这项操作。',
  'Signed in as': '已登录：',
  'staff': '前台',
  'technician': '技术员',
  'Close': '关闭',
  'unknown': '未知',
  'page': '页面',
  'state unknown: the service cannot be reached': '状态未知：无法连接服务',
  'The service cannot be reached, so the state of this room is unknown. Changes are not possible until it is back.':
    '无法连接服务，这个房间的状态未知。服务恢复前无法修改。',
  'unit connected since %1': '设备自 %1 起连接',
  'The unit’s choice is unknown.': '不知道设备当前使用哪一个。',
  'The unit’s choice is unknown: the settings below are those of the preset shown.':
    '不知道设备当前使用哪一个：下面的设置属于这里显示的预设。',
  'The room %1 was taken out of the service’s rooms, so its page was closed.': '房间 %1 已从服务的房间列表中移除，所以关闭了它的页面。',
  '%1 room': '%1 个房间',
  '%1 rooms': '%1 个房间',
  '%1 lost': '%1 个断开',
  '%1 not connected yet': '%1 个尚未连接',
  'Too many changes are waiting for this room, so this one was not sent.': '这个房间等待执行的修改太多，所以这项修改没有发送。',
  'Wait a moment, then make it again.': '请稍等片刻后再修改一次。',
  'The room was taken out of the service’s rooms while this waited, so it was not done.':
    '等待期间这个房间已从服务的房间列表中移除，所以没有执行。',
  'Values the unit took before: %1.': '设备在此之前已接受的值：%1。',
  'If the room should be there, ask for it to be put back in the rooms file.': '如果这个房间应该存在，请让管理员把它加回房间文件。',
  'Values it took before: %1.': '在此之前已接受的值：%1。',
  'It took none of the values.': '没有接受任何值。',
  'The unit did not answer.': '设备没有应答。',
};

let current = 'en';

export function chooseLanguage() {
  const stored = localStorage.getItem('qrm460.lang');
  if (stored === 'en' || stored === 'zh') return stored;
  const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
  return wanted.some((l) => l.toLowerCase().startsWith('zh')) ? 'zh' : 'en';
}

export function setLanguage(lang, remember = false) {
  current = lang === 'zh' ? 'zh' : 'en';
  if (remember) localStorage.setItem('qrm460.lang', current);
  document.documentElement.lang = current === 'zh' ? 'zh-CN' : 'en';
}

export function language() {
  return current;
}

// The text in the language shown, with %1, %2… replaced by the arguments.
export function tr(text, ...args) {
  const t = current === 'zh' && zh[text] !== undefined ? zh[text] : text;
  return t.replace(/%(\d)/g, (m, i) => (args[i - 1] !== undefined ? String(args[i - 1]) : m));
}

// A time the service gave (ISO 8601, UTC) as people of the shown language read it: the time of day when it
// is today, else the date and time.
export function formatSince(iso) {
  if (!iso) return '';
  const when = new Date(iso);
  if (Number.isNaN(when.getTime())) return iso;
  const locale = current === 'zh' ? 'zh-CN' : 'en-GB';
  const today = new Date().toDateString() === when.toDateString();
  const opts = today ? { hour: '2-digit', minute: '2-digit' } : { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' };
  return when.toLocaleString(locale, opts);
}
