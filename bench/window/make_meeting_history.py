#!/usr/bin/env python3
"""Writes a history of real meetings into a sessions folder, in the form the program stores them:
COUNT finished sessions over the past weeks, most of them meetings between a Chinese and an
English speaker (the user's own captions in one language, the other side's in the other, each with
its translation), some venue sessions into English. A meeting lasts from a few minutes to two
hours (most half an hour or so), and its speakers take turns of one to four sentences, a caption
every few seconds; sentences are a working meeting's (plans, figures, dates, names), and no two
meetings read the same. Each record has the bills of its two directions, as the program writes
them at a session's end. Deterministic: the same COUNT writes the same history.
    make_meeting_history.py FOLDER [COUNT]"""
import datetime
import json
import math
import os
import random
import sys
import uuid

# Sentence parts of a working meeting, in Chinese and in English, put together at random.
SUBJECTS = [
    ("我们团队", "Our team"), ("市场部", "The marketing department"), ("供应商", "The supplier"),
    ("客户那边", "The customer"), ("研发组", "The R&D group"), ("财务", "Finance"),
    ("上海办公室", "The Shanghai office"), ("法务同事", "Our legal colleagues"), ("张经理", "Manager Zhang"),
    ("李总", "Mr. Li"), ("王工", "Engineer Wang"), ("新加入的同事", "The new colleagues"),
    ("合作伙伴", "Our partners"), ("测试组", "The QA team"), ("运营", "Operations"),
]
ACTIONS = [
    ("已经完成了", "has finished"), ("正在准备", "is preparing"), ("下周会提交", "will submit next week"),
    ("还需要再确认一下", "still needs to confirm"), ("建议推迟", "suggests postponing"),
    ("希望尽快看到", "hopes to see soon"), ("重新评估了", "has re-evaluated"), ("负责跟进", "is following up on"),
    ("提出了几个问题关于", "raised a few questions about"), ("昨天讨论了", "discussed yesterday"),
    ("打算在月底前上线", "plans to launch before the end of the month"), ("需要更多预算来支持", "needs more budget for"),
]
OBJECTS = [
    ("第三季度的销售报告", "the third-quarter sales report"), ("新版本的发布计划", "the release plan for the new version"),
    ("合同的付款条款", "the payment terms of the contract"), ("用户调研的结果", "the results of the user research"),
    ("华东地区的渠道策略", "the channel strategy for East China"), ("服务器迁移方案", "the server migration plan"),
    ("明年的招聘计划", "next year's hiring plan"), ("产品定价", "the product pricing"),
    ("物流成本", "the logistics costs"), ("客户投诉的处理流程", "the process for handling complaints"),
    ("展会的场地安排", "the venue arrangements for the trade fair"), ("数据安全审查", "the data security review"),
    ("样品的质量问题", "the quality issues with the samples"), ("培训材料", "the training materials"),
    ("预算分配", "the budget allocation"), ("项目里程碑", "the project milestones"),
]
TAILS = [
    ("", ""), ("，大概需要两周时间", ", which will take about two weeks"),
    ("，具体数字我会后发给大家", "; I will send everyone the exact figures after the meeting"),
    ("，目前进度是百分之{p}", "; progress is at {p} percent so far"), ("，成本比去年高了{p}%", ", and the cost is {p}% higher than last year"),
    ("，我们约在{d}号再开一次会", ", so let's meet again on the {d}th"), ("，这一点非常关键", ", and this point is critical"),
    ("，有什么问题可以随时问我", "; feel free to ask me any questions"),
    ("，我觉得还有改进的空间", ", and I think there is still room for improvement"),
]
SHORT = [
    ("好的，没问题。", "OK, no problem."), ("我同意。", "I agree."), ("能再说一遍吗？", "Could you say that again?"),
    ("明白了，谢谢。", "Understood, thank you."), ("这个我回去确认一下。", "I'll go back and check on that."),
    ("大家能听到我说话吗？", "Can everyone hear me?"), ("我们继续下一个议题吧。", "Let's move on to the next topic."),
    ("稍等，我把屏幕共享一下。", "One moment, let me share my screen."), ("时间差不多了。", "We're almost out of time."),
    ("你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."),
]
PROVIDERS = [
    ("Doubao AST 2.0 · 个人 API", "doubao"), ("Doubao AST 2.0 · Vokari 服务", "doubao"),
    ("qwen3.8-livetranslate-flash-realtime · 个人 API", "qwen"), ("gpt-realtime-translate · 个人 API", "openai"),
    ("qwen3.8-livetranslate-flash-realtime · Vokari 服务", "qwen"),
]
MODELS = {"doubao": "ast-2.0", "qwen": "qwen3.8-livetranslate-flash-realtime", "openai": "gpt-realtime-translate"}


def sentence(rng):
    """A sentence in Chinese and its English."""
    if rng.random() < 0.15:
        return rng.choice(SHORT)
    s, a, o, t = rng.choice(SUBJECTS), rng.choice(ACTIONS), rng.choice(OBJECTS), rng.choice(TAILS)
    p, d = rng.randint(5, 95), rng.randint(2, 28)
    zh = s[0] + a[0] + o[0] + t[0].format(p=p, d=d) + "。"
    en = f"{s[1]} {a[1]} {o[1]}{t[1].format(p=p, d=d)}."
    return zh, en


def caption_text(rng, sentences):
    """One caption: a turn of one or more sentences, Chinese and English."""
    parts = [sentence(rng) for _ in range(sentences)]
    return "".join(p[0] for p in parts), " ".join(p[1] for p in parts)


def stamp(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S.%f") + "000Z"


def meeting(rng, started):
    # Most meetings take half an hour or so; some a few minutes, a few two hours.
    minutes = min(120.0, max(3.0, rng.lognormvariate(math.log(28), 0.6)))
    venue = rng.random() < 0.1
    mine_chinese = rng.random() < 0.7
    provider, kind = rng.choice(PROVIDERS)
    captions = []
    elapsed, mine = rng.randint(1500, 6000), True
    end_ms = int(minutes * 60_000)
    while elapsed < end_ms:
        # A turn: a speaker says one to four captions' worth before the other answers.
        for _ in range(rng.randint(1, 4)):
            zh, en = caption_text(rng, rng.choice([1, 1, 1, 2, 2, 3]))
            chinese = mine_chinese if mine or venue else not mine_chinese
            captions.append({
                "mine": mine or venue, "original": zh if chinese else en, "translation": en if chinese else zh,
                "elapsed_ms": elapsed, "source_language": "zh" if chinese else "en",
                "target_language": "en" if chinese else "zh",
            })
            # A caption every few seconds, longer ones taking longer to say.
            elapsed += int(1200 + 120 * len(zh) * rng.uniform(0.7, 1.3))
            if elapsed >= end_ms:
                break
        mine = not mine
    ended = started + datetime.timedelta(milliseconds=end_ms + rng.randint(500, 4000))
    source, target = ("zh", "en") if mine_chinese else ("en", "zh")
    begin_ms = int(started.timestamp() * 1000)
    bills = []
    for direction in (["speak"] if venue else ["speak", "listen"]):
        audio = end_ms // 40
        bills.append({
            "id": uuid.UUID(int=rng.getrandbits(128), version=4).hex, "direction": direction, "model": MODELS[kind],
            "started_at_ms": begin_ms, "ended_at_ms": begin_ms + end_ms, "connected_ms": end_ms,
            "tokens": {"total_tokens": audio * 3, "input_tokens": audio * 2, "output_tokens": audio,
                       "input_audio_tokens": audio * 2, "input_text_tokens": 0, "input_image_tokens": 0,
                       "output_audio_tokens": audio * 3 // 4, "output_text_tokens": audio // 4},
            "finalized": True, "error": None, "personal_api": "个人 API" in provider,
        })
    return {
        "mode": "venue" if venue else "meeting", "source_code": source, "target_code": target,
        "listen_source_code": "" if venue else target, "listen_target_code": "" if venue else source,
        "started_at": stamp(started), "ended_at": stamp(ended), "provider": provider,
        "direction": ("中文 ⇄ English" if mine_chinese else "English ⇄ 中文") if not venue else
                     ("中文 → English" if mine_chinese else "English → 中文"),
        "captions": captions, "bills": bills,
    }


def main() -> None:
    folder, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(89)
    now = datetime.datetime.now(datetime.timezone.utc)
    started = now - datetime.timedelta(hours=2)
    for _ in range(count):
        # A few meetings a working day, newest first.
        started -= datetime.timedelta(minutes=rng.randint(45, 600))
        session = meeting(rng, started)
        sid = started.strftime("%Y%m%dT%H%M%S.") + f"{started.microsecond // 1000:03d}Z-" + \
            uuid.UUID(int=rng.getrandbits(128), version=4).hex
        session = {**{k: session[k] for k in ("mode", "source_code", "target_code", "listen_source_code",
                                              "listen_target_code")}, "id": sid,
                   **{k: session[k] for k in ("started_at", "ended_at", "provider", "direction", "captions", "bills")}}
        with open(os.path.join(folder, sid + ".json"), "w", encoding="utf-8") as out:
            json.dump(session, out, ensure_ascii=False, separators=(",", ":"))


if __name__ == "__main__":
    main()
